#pragma once

// Pairing links for the routed shell: one listener for the whole shell, so stacked pages never each open
// a dialog. It listens only while the routed shell holds the window: a link that comes while a launch gate
// (the app PIN, the profile picker) shows goes, and the launch link, taken once per process, waits for the
// shell. A pairing link opens the approval dialog above the routed pages; any other link is ignored without
// a word; a link while the dialog is open is dropped.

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

private:
    void maybeHandle(const QString &link);
    void present(const QString &code, int attempt);
    QCoro::Task<> presentDialog(QWidget *context, QString code);

    ProviderContainer &m_container;
    NavigatorContext m_navigator;
    bool m_shown = false;
    bool m_presenting = false;
    std::optional<QString> m_waiting;
};

}  // namespace velmora
