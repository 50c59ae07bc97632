/*
 * Shows one session as a row and carries out its revocation. A click goes through
 * confirmAndRevoke() to revokeFlow(), which asks, revokes on the server and makes the sessions
 * list reload; for this device signOutHere() then leads to the login page. Both flows are
 * coroutines that can outlive the row, so they hold widgets through QPointer and test them again
 * after a wait. The container is held by plain reference and must outlive them.
 */
#include "ui/screens/account/device_tile.h"

#include "data/account/auth/auth_notifier.h"
#include "data/account/provisioning/sign_on_state.h"
#include "data/account/sessions/sessions_repo.h"
#include "platform/failure_text.h"
#include "platform/state/run_detached.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/account/account_texts.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

// now is used for the subtitle and not kept, so the relative time stays as it was when the row was
// built.
DeviceTile::DeviceTile(ProviderContainer &container, SessionInfo session, const QDateTime &now, QWidget *parent)
    : QWidget(parent)
    , m_container(container)
    , m_session(std::move(session))
{
    setObjectName(QStringLiteral("deviceTile"));
    const bool revoked = m_session.revokedAt.has_value();
    m_title = plainLabel(deviceName(m_session), this);
    m_title->setObjectName(QStringLiteral("deviceTitle"));
    m_title->setToolTip(m_title->text());
    m_title->setTextFormat(Qt::PlainText);
    // With no minimum width and an ignored size hint, a long name cannot widen the row. The label
    // takes the space that is left, and the tooltip holds the full name.
    m_title->setMinimumWidth(0);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setStyleProperty(m_title, "revoked", revoked);
    if (revoked) {
        QFont struck = m_title->font();
        struck.setStrikeOut(true);
        m_title->setFont(struck);
    }
    m_subtitle = plainLabel(deviceSubtitle(m_session, now), this);
    m_subtitle->setObjectName(QStringLiteral("deviceSubtitle"));
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(space2);
    titleRow->addWidget(m_title, 1);
    const bool thisDevice = m_session.isThisDevice();
    if (thisDevice && !revoked) {
        m_badge = plainLabel(QStringLiteral("This device"), this);
        m_badge->setObjectName(QStringLiteral("deviceBadge"));
        titleRow->addWidget(m_badge);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space1);
    texts->addLayout(titleRow);
    texts->addWidget(m_subtitle);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space4, space3, space4, space3);
    row->setSpacing(space3);
    row->addWidget(buildIcon());
    row->addLayout(texts, 1);
    // A revoked row gets neither button nor spinner, which is why setRevoking() and
    // confirmAndRevoke() test the pointers.
    if (!revoked) {
        m_spinner = new Spinner(buttonSpinner, this);
        m_spinner->hide();
        m_revoke = new IconButton(thisDevice ? LineGlyph::signOut : LineGlyph::block,
                                  thisDevice ? QStringLiteral("Sign out this device") : QStringLiteral("Revoke"),
                                  this);
        m_revoke->setObjectName(QStringLiteral("deviceRevoke"));
        connect(m_revoke, &QToolButton::clicked, this, &DeviceTile::confirmAndRevoke);
        row->addWidget(m_spinner);
        row->addWidget(m_revoke);
    }
}

QWidget *DeviceTile::buildIcon()
{
    const bool revoked = m_session.revokedAt.has_value();
    const bool current = m_session.isThisDevice();
    // The colour function captures two flags by value instead of the tile, and takes the theme
    // from the widget it is handed. Revoked is tested first, so it wins over the colour for this
    // device.
    auto *icon = new LineIconLabel(platformGlyph(m_session.platform), deviceIcon,
                                   [revoked, current](const QWidget *w) {
                                       if (revoked)
                                           return AppColors::of(w).secondaryText;
                                       return current ? themeAt(w).scheme.primary : AppColors::of(w).primaryText;
                                   },
                                   this);
    icon->setObjectName(QStringLiteral("deviceIconCircle"));
    icon->setAttribute(Qt::WA_StyledBackground);
    icon->setFixedSize(rowAvatar, rowAvatar);
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

QString DeviceTile::titleText() const
{
    return m_title->text();
}

QString DeviceTile::subtitleText() const
{
    return m_subtitle->text();
}

bool DeviceTile::hasBadge() const
{
    return m_badge != nullptr;
}

// Swaps the button for the spinner. The flag also makes confirmAndRevoke() ignore calls while a
// revocation runs.
void DeviceTile::setRevoking(bool revoking)
{
    m_revoking = revoking;
    if (m_revoke)
        m_revoke->setVisible(!revoking);
    if (m_spinner)
        m_spinner->setVisible(revoking);
}

void DeviceTile::confirmAndRevoke()
{
    if (m_revoking || !m_revoke)
        return;
    // The flow gets its own copy of the session, because m_session goes with the tile.
    runDetached(revokeFlow(this, m_container, m_session), {});
}

// Works from its parameters alone and reaches the tile through self, never through this, since the
// tile may be deleted while the flow waits.
QCoro::Task<> DeviceTile::revokeFlow(QPointer<DeviceTile> self, ProviderContainer &container, SessionInfo session)
{
    // Taken up front, as the closing message may be shown when the tile no longer exists.
    const QString name = deviceName(session);
    ConfirmOptions ask{.confirmLabel = session.isThisDevice() ? QStringLiteral("Sign out") : QStringLiteral("Revoke"),
                       .destructive = true};
    if (session.isThisDevice()) {
        ask.title = QStringLiteral("Sign out this device?");
        ask.message = QStringLiteral("You'll be returned to the sign-in screen on this device.");
    } else {
        ask.title = QStringLiteral("Revoke device?");
        ask.message = name + QStringLiteral(" will be signed out the next time it tries to play something or pings "
                                            "the server. This can't be undone — they'll need to sign in again.");
    }
    const bool confirmed = co_await ConfirmDialog::ask(self, std::move(ask));
    // A confirmation that comes back after the tile has gone revokes nothing.
    if (!confirmed || !self)
        co_return;
    // Undone only on failure, so the user can try again; on success the row is left busy until the
    // reload replaces it.
    self->setRevoking(true);
    try {
        // Inside the try, so failing to get the repository is reported in the same way as a failed
        // revocation.
        const std::shared_ptr<SessionsRepo> repo = co_await container.readAsync(sessionsRepoProvider);
        co_await repo->revoke(session.id);
    } catch (...) {
        if (self) {
            self->setRevoking(false);
            showSnackBar(self, QStringLiteral("Revoke failed: ")
                                     + failureWords(std::current_exception(), QStringLiteral("this device")));
        }
        co_return;
    }
    if (!self)
        co_return;
    // The reload replaces the rows, this one too: what comes after holds on to the page.
    const QPointer<QWidget> page = self->parentWidget();
    // Read before the invalidation, while self is known to exist. The message goes to the window
    // because the row may be gone by then.
    const QPointer<QWidget> window = self->window();
    container.invalidate(sessionsListProvider);
    if (session.isThisDevice())
        co_await signOutHere(page, container);
    else if (window)
        showSnackBar(window, name + QStringLiteral(" revoked"));
}

// Runs after the server has accepted the revocation, so no failure here stops the way to the login
// page; only the loss of the page does.
QCoro::Task<> DeviceTile::signOutHere(QPointer<QWidget> page, ProviderContainer &container)
{
    try {
        co_await container.notifier(signOnStateProvider)->clearRevokedDevice();
    } catch (...) {
        // The server has let this device go: it goes to the sign-in screen whatever is left here.
        container.invalidate(authProvider);
    }
    if (!page)
        co_return;
    // The router is found by walking up from the page, and outside a routed shell there is none
    // and nothing happens. go() drops the whole stack, so back cannot return to the devices list.
    if (Router *router = Router::of(page))
        router->go(routes::login);
}

}  // namespace velmora
