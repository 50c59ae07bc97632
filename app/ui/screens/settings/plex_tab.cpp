/*
 * Shows the state of the linked account and offers the action that fits it. The watch turns each
 * reported account into the tile's texts and into m_linked, which also decides whether the
 * watchlist row is visible. A press on the account tile reads m_linked at that moment: linked
 * leads to a confirmed sign-out, not linked to the PIN flow.
 */
#include "ui/screens/settings/plex_tab.h"

#include "data/servers/plex_account_notifier.h"
#include "data/servers/plex_client.h"
#include "platform/net/redact.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/settings/plex_link_flow.h"
#include "ui/screens/settings/settings_texts.h"
#include "ui/screens/settings/settings_tile.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/snack_bar_host.h"

#include <QPointer>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Signing out drops the Plex link and its watchlist: asked first, since one stray click did it.
QCoro::Task<> signOutOfPlex(QPointer<QWidget> self, std::shared_ptr<PlexAccountNotifier> account)
{
    // A local of the coroutine, so the texts stay valid for as long as the question is open.
    const ConfirmOptions question{.title = QStringLiteral("Sign out of Plex?"),
                                  .message = QStringLiteral("The Plex watchlist is no longer shown until you link "
                                                            "the account again."),
                                  .confirmLabel = QStringLiteral("Sign out"),
                                  .destructive = true};
    const bool confirmed = co_await ConfirmDialog::ask(self.data(), question);
    if (!confirmed)
        co_return;
    // Works on the shared notifier and not on the tab, which may have been closed while the
    // question was open.
    co_await account->signOut();
}

}  // namespace

PlexTab::PlexTab(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("plexTab"));
    auto *list = new SettingsList(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list);
    // Added without a title; the watch below supplies both texts.
    m_account = list->addTile({});
    m_account->setObjectName(QStringLiteral("plexAccount"));
    m_account->setPressable(true);
    connect(m_account, &SettingsTile::pressed, this, &PlexTab::pressAccount);
    m_watchlist = list->addTile(QStringLiteral("Plex Watchlist"));
    m_watchlist->setObjectName(QStringLiteral("plexWatchlist"));
    m_watchlist->setPressable(true);
    m_watchlist->setChevron(true);
    connect(m_watchlist, &SettingsTile::pressed, this, [this] {
        // Router::of() can return null, and the press then does nothing.
        if (Router *router = Router::of(this))
            router->push(routes::plexWatchlist);
    });
    m_watch(plexAccountProvider, [this](const AsyncValue<PlexAccount> &account) {
        const settings_text::TileText text = settings_text::plexTile(account, PlexClient::services().accountServiceName);
        // Stored for pressAccount(), so the tile's action and its text come from the same report.
        m_linked = settings_text::plexLinked(account);
        m_account->setTitle(text.title);
        m_account->setSubtitle(text.subtitle);
        m_watchlist->setVisible(m_linked);
    });
}

// One handler serves both states, so the connection need not change when the account does.
void PlexTab::pressAccount()
{
    if (m_linked) {
        m_watch.run(signOutOfPlex(this, m_watch.notifier(plexAccountProvider)), [this](const QString &why) {
            showSnackBar(this, QStringLiteral("Sign out failed: ") + redact(why));
        });
        return;
    }
    // The flow shows its own failures in snack bars, so no failure handler is passed here. The tab
    // and the container are handed over as QPointers, since either may go while the flow waits.
    m_watch.runQuietly(runPlexPinFlow(this, &m_watch.container()));
}

}  // namespace velmora
