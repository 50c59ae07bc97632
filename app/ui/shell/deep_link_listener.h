#pragma once

// Pairing links for the routed shell: one listener for the whole shell, so stacked pages never each open
// a dialog. It listens only while the routed shell holds the window: a link that comes while a launch gate
// (the app PIN, the profile picker) shows goes, and the launch link, taken once per process, waits for the
// shell. A pairing link opens the approval dialog above the routed pages once the server says it knows the
// code (an unknown one says so instead); any other link is ignored without a word. A link for another code
// while an approval is open waits, saying so, and opens when that one closes; the newest waiting one wins.

#include "platform/state/provider_container.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace velmora {

class DeepLinkSource;

class DeepLinkListener : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxAttempts = 40;   // retries while the router's navigator is not built yet

    // The widget above which the router's pages open dialogs; none while the router is not built.
    using NavigatorContext = std::function<QWidget *()>;

    DeepLinkListener(ProviderContainer &container, NavigatorContext navigator, DeepLinkSource &source,
                     QObject *parent = nullptr);
    ~DeepLinkListener() override;

    // Whether the routed shell holds the window; a waiting link is handled as it shows.
    void setShellShown(bool shown);
    void handle(const QString &link);

    [[nodiscard]] bool isPresenting() const { return m_presenting; }
    [[nodiscard]] const std::optional<QString> &waitingLink() const { return m_waiting; }
    // The code that opens when the approval now on screen closes.
    [[nodiscard]] const std::optional<QString> &nextCode() const { return m_next; }

    static inline const QString kUnknownCode =
        QStringLiteral("That pairing code has expired or isn't known. Show a new code on the other device.");
    static inline const QString kNextWaits =
        QStringLiteral("Another pairing request came in. It opens when this one is closed.");

private:
    void maybeHandle(const QString &link);
    void present(const QString &code, int attempt);
    QCoro::Task<> presentDialog(QPointer<QWidget> context, QString code);
    void presentNext();

    ProviderContainer &m_container;
    NavigatorContext m_navigator;
    bool m_shown = false;
    bool m_presenting = false;
    QString m_presentingCode;
    std::optional<QString> m_next;
    std::optional<QString> m_waiting;
};

}  // namespace velmora
