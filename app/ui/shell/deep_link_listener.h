#pragma once

// Pairing links for the routed shell: one listener for the whole shell, so stacked pages never each open
// a dialog. A link that comes while a launch gate (the app PIN, the profile picker) holds the window
// waits, the latest one only, until the routed shell shows; the launch link is taken once per process.
// A pairing link opens the approval dialog above the routed pages; another link says it cannot be opened
// and goes nowhere; a link while the dialog is open is dropped.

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

    // window shows the snack bar.
    DeepLinkListener(ProviderContainer &container, QWidget *window, NavigatorContext navigator,
                     DeepLinkSource &source, QObject *parent = nullptr);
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
    QPointer<QWidget> m_window;
    NavigatorContext m_navigator;
    bool m_shown = false;
    bool m_presenting = false;
    std::optional<QString> m_waiting;
};

}  // namespace velmora
