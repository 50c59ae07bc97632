#include "ui/screens/settings/security_tab.h"

#include "data/profiles/cap_guard.h"
#include "data/profiles/pin_controller.h"
#include "platform/net/redact.h"
#include "ui/router/router.h"
#include "ui/screens/profiles/pin_dialogs.h"
#include "ui/screens/settings/settings_tile.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/snack_bar_host.h"

#include <QVBoxLayout>

namespace velmora {

namespace {

// An unlocked app left alone must not let someone else change or drop its PIN and lock its owner out. Nor
// may a capped profile set the first one: the app PIN lifts rating caps, so it takes whoever could lift
// them until then.
QCoro::Task<bool> passCurrentPin(QPointer<SecurityTab> self, std::shared_ptr<PinController> pins,
                                 QPointer<ProviderContainer> container)
{
    if (pins->isSet()) {
        if (!self)
            co_return false;
        const bool entered = co_await PinPromptDialog::ask(self.data(), QStringLiteral("Velmorane"), pins);
        co_return entered;
    }
    if (!container)
        co_return false;
    const CapGuard guard = co_await readCapGuard(*container);
    if (!guard.keeper)
        co_return true;
    if (!self)
        co_return false;
    const QString reason = QStringLiteral("A profile with a rating cap is in use: setting the app PIN needs this PIN.");
    const bool entered = co_await PinPromptDialog::ask(self.data(), guard.keeperName, guard.keeper, reason);
    co_return entered;
}

QCoro::Task<> askAndSetPin(QPointer<SecurityTab> self, QString title, std::shared_ptr<PinController> pins,
                           QPointer<ProviderContainer> container)
{
    if (!co_await passCurrentPin(self, pins, container) || !self)
        co_return;
    const std::optional<QString> pin = co_await NewPinDialog::ask(self, title);
    if (!pin)
        co_return;
    co_await pins->set(*pin);
    if (!container)
        co_return;
    // Whoever set it knows it: the lock waits for the next start or "Lock now".
    container->notifier(pinUnlockProvider)->unlock();
    container->invalidate(pinControllerProvider);
}

QCoro::Task<> clearPin(QPointer<SecurityTab> self, std::shared_ptr<PinController> pins, QPointer<ProviderContainer> container)
{
    if (!co_await passCurrentPin(self, pins, container))
        co_return;
    co_await pins->clear();
    if (container)
        container->invalidate(pinControllerProvider);
    if (!self)
        co_return;
    if (Router *router = Router::of(self))
        router->popPage(self);
}

}  // namespace

SecurityTab::SecurityTab(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("securityTab"));
    auto *list = new SettingsList(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list);
    m_pinTile = list->addTile(QStringLiteral("Set PIN"), QStringLiteral("No PIN set."));
    m_pinTile->setObjectName(QStringLiteral("pinTile"));
    m_pinTile->setPressable(true);
    connect(m_pinTile, &SettingsTile::pressed, this, &SecurityTab::editPin);
    m_removeTile = list->addTile(QStringLiteral("Remove PIN"));
    m_removeTile->setObjectName(QStringLiteral("removePinTile"));
    m_removeTile->setTone(QStringLiteral("error"));
    m_removeTile->setPressable(true);
    m_removeTile->setLeading(new LineIconLabel(LineGlyph::unlocked, tokens::iconSize,
                                               [](const QWidget *w) { return windowThemeOf(w).scheme.error; }));
    m_removeTile->hide();
    connect(m_removeTile, &SettingsTile::pressed, this, &SecurityTab::removePin);
    m_lockTile = list->addTile(QStringLiteral("Lock now"), QStringLiteral("Ask for the PIN before anything else shows."));
    m_lockTile->setObjectName(QStringLiteral("lockNowTile"));
    m_lockTile->setPressable(true);
    m_lockTile->setLeading(new LineIconLabel(LineGlyph::lock, tokens::iconSize,
                                             [](const QWidget *w) { return AppColors::of(w).secondaryText; }));
    m_lockTile->hide();
    connect(m_lockTile, &SettingsTile::pressed, this, &SecurityTab::lockNow);
}

void SecurityTab::showPins(std::shared_ptr<PinController> pins)
{
    m_pins = std::move(pins);
    const bool set = m_pins && m_pins->isSet();
    m_pinTile->setTitle(set ? QStringLiteral("Change PIN") : QStringLiteral("Set PIN"));
    m_pinTile->setSubtitle(set ? QStringLiteral("A 4–8 digit PIN is required to open the app.") : QStringLiteral("No PIN set."));
    m_removeTile->setVisible(set);
    m_lockTile->setVisible(set);
}

void SecurityTab::lockNow()
{
    if (m_pins && m_pins->isSet())
        m_watch.notifier(pinUnlockProvider)->lock();
}

void SecurityTab::editPin()
{
    if (!m_pins)
        return;
    m_watch.run(askAndSetPin(this, m_pinTile->title(), m_pins, &m_watch.container()),
                [this](const QString &why) { showSnackBar(this, QStringLiteral("PIN failed: ") + redact(why)); });
}

void SecurityTab::removePin()
{
    if (!m_pins)
        return;
    m_watch.run(clearPin(this, m_pins, &m_watch.container()),
                [this](const QString &why) { showSnackBar(this, QStringLiteral("PIN failed: ") + redact(why)); });
}

}  // namespace velmora
