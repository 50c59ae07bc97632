#pragma once

// Keeps the screen awake while anything holds a hold (playback, a recording shown): the first hold
// inhibits the desktop's screen saver over D-Bus (org.freedesktop.ScreenSaver), the last one released
// lifts it. Without a session bus or a screen-saver service nothing happens and nothing fails.
//
//   m_awake = keepAwake->hold(QStringLiteral("Playing video"));   // released with m_awake

#include "platform/state/instantiate.h"
#include "platform/state/state.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class KeepAwake;

class KeepAwakeHold
{
public:
    KeepAwakeHold() = default;
    KeepAwakeHold(KeepAwakeHold &&other) noexcept;
    KeepAwakeHold &operator=(KeepAwakeHold &&other) noexcept;
    KeepAwakeHold(const KeepAwakeHold &) = delete;
    KeepAwakeHold &operator=(const KeepAwakeHold &) = delete;
    ~KeepAwakeHold();

    [[nodiscard]] bool isHeld() const { return m_owner != nullptr; }
    void release();

private:
    friend class KeepAwake;
    explicit KeepAwakeHold(std::shared_ptr<KeepAwake> owner);

    std::shared_ptr<KeepAwake> m_owner;
};

class KeepAwake : public QObject, public std::enable_shared_from_this<KeepAwake>
{
    Q_OBJECT
public:
    explicit KeepAwake(QDBusConnection bus = QDBusConnection::sessionBus(),
                       QString applicationName = QStringLiteral("Velmorane"));
    ~KeepAwake() override;

    [[nodiscard]] KeepAwakeHold hold(const QString &reason);
    [[nodiscard]] int holds() const { return m_holds; }
    // Whether the screen saver is inhibited now (an answered Inhibit not yet lifted).
    [[nodiscard]] bool isInhibited() const { return m_cookie.has_value(); }

Q_SIGNALS:
    void inhibitedChanged(bool inhibited);

private:
    friend class KeepAwakeHold;
    void release();
    void inhibit(const QString &reason);
    void uninhibit();

    QDBusConnection m_bus;
    QString m_application;
    int m_holds = 0;
    bool m_asking = false;            // an Inhibit call is on its way
    std::optional<uint> m_cookie;
};

extern const Provider<std::shared_ptr<KeepAwake>> keepAwakeProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, std::shared_ptr<KeepAwake>);

}  // namespace velmora
