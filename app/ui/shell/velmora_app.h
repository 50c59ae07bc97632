#pragma once

// The root view. On every change of what it watches it decides what fills the window: the app PIN lock,
// the launch-time profile picker, or the routed shell.

#include "platform/state/watch.h"
#include "ui/router/router.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QStackedLayout;
class QStackedWidget;

namespace velmora {

class DeepLinkListener;

class VelmoraApp : public QWidget
{
    Q_OBJECT
public:
    enum class Shell { None, PinLock, LaunchPicker, Routed };

    explicit VelmoraApp(ProviderContainer &container, QWidget *parent = nullptr);
    ~VelmoraApp() override;

    [[nodiscard]] Shell shell() const { return m_shell; }
    // Created the first time the routed shell is shown; lives as long as the root view.
    [[nodiscard]] Router *router() const { return m_router.get(); }
    [[nodiscard]] QWidget *currentShellWidget() const;
    [[nodiscard]] ProviderContainer &container() const { return m_container; }
    [[nodiscard]] DeepLinkListener *deepLinks() const { return m_deepLinks; }

private:
    void evaluate();
    void showShell(Shell shell);
    QWidget *makeRoutedShell();
    void dropRoutedShell();
    static QWidget *wrapPage(QWidget *page);

    Watch m_watch;
    ProviderContainer &m_container;
    QStackedLayout *m_layout;
    Shell m_shell = Shell::None;
    QPointer<QWidget> m_gateWidget;
    QPointer<QWidget> m_routedShell;
    QStackedWidget *m_pages = nullptr;
    std::unique_ptr<Router> m_router;
    DeepLinkListener *m_deepLinks = nullptr;
    // Whether this run starts with a pick: decided by the profile list as it first loads, so a profile
    // added later (in Settings) waits for the next start instead of throwing the window into the picker.
    std::optional<bool> m_pickRequired;
};

}  // namespace velmora
