#include "ui/shell/velmora_app.h"

#include "ui/shell/mini_player_overlay.h"

#include "platform/install_id.h"
#include "platform/links/deep_link_source.h"
#include "ui/shell/deep_link_listener.h"

#include "data/account/sync/cloud_notice.h"
#include "data/player/mini_player_notifier.h"
#include "data/profiles/pin_controller.h"
#include "data/profiles/profile_pick.h"
#include "data/profiles/profiles_notifier.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "ui/route_table.h"
#include "ui/routes.h"
#include "ui/shell/launch_picker.h"
#include "ui/screens/palette/command_palette.h"
#include "ui/screens/profiles/pin_screen.h"
#include "ui/theme/theme_mode_controller.h"
#include "ui/widgets/button_keys.h"
#include "ui/widgets/section_title.h"
#include "ui/widgets/snack_bar_host.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

VelmoraApp::VelmoraApp(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_container(container)
    , m_layout(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("VelmoraApp"));
    installButtonKeys();
    // Before the first evaluation, so the launch link waits for the routed shell behind the gates.
    m_deepLinks = new DeepLinkListener(
        container, [this]() -> QWidget * { return m_router ? m_router->navigatorContext() : nullptr; },
        DeepLinkSource::instance(), this);
    m_watch(themeModeProvider, [](const AsyncValue<ThemeMode> &mode) {
        applyTheme(themeFor(mode.valueOr(ThemeMode::System)));
    });
    const auto reevaluate = [this](const auto &) { evaluate(); };
    m_watch(pinControllerProvider, reevaluate);
    m_watch(pinUnlockProvider, reevaluate);
    m_watch(profilesProvider, reevaluate);
    m_watch(profilePickProvider, reevaluate);
    // What the cloud copy could not do, said once over whichever page is shown.
    m_watch(cloudNoticeProvider, [this](const CloudNotice &notice) {
        if (notice.serial > 0)
            showSnackBar(this, notice.message);
    });
    // Loaded from the start, so a player that is the first page already finds its playback speed.
    m_watch(subtitlePrefsProvider, [](const auto &) {});
    // Read before any server is asked, so every request carries this install's stored identity.
    m_watch(installIdProvider, [](const auto &) {});
    evaluate();
}

VelmoraApp::~VelmoraApp()
{
    m_watch.clear();
}

void VelmoraApp::evaluate()
{
    const AsyncValue<std::shared_ptr<PinController>> pins = m_watch.value(pinControllerProvider);
    const bool unlocked = m_watch.value(pinUnlockProvider);
    const AsyncValue<QList<Profile>> profiles = m_watch.value(profilesProvider);
    const ProfilePick pick = m_watch.value(profilePickProvider);

    if (!m_pickRequired && profiles.hasValue())
        m_pickRequired = profiles.valueOr({}).size() > 1;
    if (const auto *controller = pins.valueOrNull(); controller && (*controller)->isSet() && !unlocked)
        showShell(Shell::PinLock);
    else if (pick == ProfilePick::Required || (pick == ProfilePick::AtLaunch && m_pickRequired.value_or(false)))
        showShell(Shell::LaunchPicker);
    else
        showShell(Shell::Routed);
}

void VelmoraApp::showShell(Shell shell)
{
    if (shell == m_shell)
        return;
    m_shell = shell;
    if (shell != Shell::Routed)
        dropRoutedShell();
    // A gate page may be the sender of what changed the state: it goes on the next turn.
    if (m_gateWidget) {
        m_layout->removeWidget(m_gateWidget);
        m_gateWidget->deleteLater();
    }
    QWidget *next = nullptr;
    switch (shell) {
    case Shell::PinLock:
        next = m_gateWidget = new PinScreen(m_container);
        break;
    case Shell::LaunchPicker:
        next = m_gateWidget = new LaunchPicker(m_container, [this] {
            m_watch.notifier(profilePickProvider)->markPicked();
        });
        break;
    case Shell::Routed:
        next = m_routedShell ? m_routedShell.data() : makeRoutedShell();
        break;
    case Shell::None:
        return;
    }
    if (m_layout->indexOf(next) < 0)
        m_layout->addWidget(next);
    m_layout->setCurrentWidget(next);
    m_deepLinks->setShellShown(shell == Shell::Routed);
}

QWidget *VelmoraApp::currentShellWidget() const
{
    return m_layout->currentWidget();
}

QWidget *VelmoraApp::makeRoutedShell()
{
    m_pages = new QStackedWidget;
    m_pages->setObjectName(QStringLiteral("routedShell"));
    m_routedShell = m_pages;
    m_router = std::make_unique<Router>(makeRouteTable(m_container), m_pages);
    m_router->setPageWrapper(&VelmoraApp::wrapPage);
    m_router->setNotFoundPage(&makeNotFoundPage);
    Router::attach(m_pages, m_router.get());
    new CommandPalette(m_container, m_pages);
    m_router->go(routes::root);
    // One mini player for the whole routed area, above whichever page is on top.
    new MiniPlayerOverlay(m_container, m_pages);
    return m_pages;
}

// A gate that takes the window again ends everything the routed pages held, as leaving them would: players
// stop, leases go, watching events end. Passing the gate starts the routed shell afresh.
void VelmoraApp::dropRoutedShell()
{
    if (!m_routedShell)
        return;
    m_watch.notifier(miniPlayerProvider)->clear();
    m_router->clear();
    // Either may be on the stack of the call that changed the state: both go on the next turn.
    m_router.release()->deleteLater();
    m_layout->removeWidget(m_routedShell);
    m_routedShell->deleteLater();
    m_routedShell.clear();
    m_pages = nullptr;
}

QWidget *VelmoraApp::wrapPage(QWidget *page)
{
    // From the outside in: the command palette, the pairing deep-link listener, then the page with the
    // mini-player overlay stacked on top. Each layer is a frame of its own so the screens that fill them
    // drop in without touching the router.
    auto *palette = new QWidget;
    palette->setObjectName(QStringLiteral("commandPaletteSlot"));
    auto *deepLinks = new QWidget(palette);
    deepLinks->setObjectName(QStringLiteral("deepLinkListenerSlot"));
    auto *stack = new QGridLayout(deepLinks);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(page, 0, 0);
    auto *overlay = new QWidget(deepLinks);
    overlay->setObjectName(QStringLiteral("miniPlayerOverlaySlot"));
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(overlay, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    auto *outer = new QVBoxLayout(palette);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(deepLinks);
    return palette;
}

}  // namespace velmora
