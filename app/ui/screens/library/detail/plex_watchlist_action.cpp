/*
 * Adds a title to the account's Plex watchlist in three waits: reading the account, searching
 * Discover and sending the change. The first result of the wanted kind is taken, and its ratingKey
 * is what gets added.
 */
#include "ui/screens/library/detail/plex_watchlist_action.h"

#include "data/library/plex_watchlist.h"
#include "data/servers/plex_account_notifier.h"
#include "data/servers/plex_discover.h"
#include "platform/json_values.h"
#include "ui/widgets/snack_bar_host.h"

#include <QPointer>

namespace velmora {

using namespace std::chrono_literals;

// "Dune" with the year "2021" gives "Dune 2021"; an absent or an empty year gives the title alone.
QString watchlistQuery(const WatchlistTitle &title)
{
    if (title.year && !title.year->isEmpty())
        return title.title + u' ' + *title.year;
    return title.title;
}

QCoro::Task<> addToPlexWatchlist(ProviderContainer &container, SnackBarHost *messenger, WatchlistTitle title)
{
    // Either object may be destroyed during a wait, and a QPointer then turns null. The raw
    // reference is used before the first suspension and not after it.
    const QPointer<ProviderContainer> alive(&container);
    const QPointer<SnackBarHost> snacks(messenger);
    const auto say = [snacks](const QString &text, std::chrono::milliseconds duration = SnackBarHost::kPlainDuration) {
        if (snacks)
            snacks->show(text, duration);
    };
    PlexAccount account;
    try {
        account = co_await container.readAsync(plexAccountProvider);
    } catch (...) {
        co_return;  // no account to add to: as without a token
    }
    if (!alive || !account.signedIn())
        co_return;
    const QString token = *account.token;
    say(QStringLiteral("Searching Plex Discover\u2026"), 2s);
    const QString wanted = title.kind == WatchlistTitleKind::movie ? QStringLiteral("movie") : QStringLiteral("show");
    const QList<PlexItem> results = co_await PlexDiscover::search(watchlistQuery(title), token);
    const auto match = std::find_if(results.cbegin(), results.cend(), [&wanted](const PlexItem &item) {
        return jsonValueAsText(item.value(QLatin1String("type"))) == wanted;
    });
    // No match and a match without a ratingKey both leave this empty, so both end as not found.
    const QString ratingKey = match == results.cend() ? QString() : jsonValueAsText(match->value(QLatin1String("ratingKey")));
    if (ratingKey.isEmpty()) {
        say(QStringLiteral("Not found on Plex Discover."), 4s);
        co_return;
    }
    const bool added = co_await PlexDiscover::setWatchlist(true, ratingKey, token);
    say(added ? QStringLiteral("Added \"") + title.title + QStringLiteral("\" to your Plex Watchlist.")
              : QStringLiteral("Failed to add to watchlist."));
    // Runs after a failed add too, so whoever watches the list gets it afresh either way.
    if (alive)
        alive->invalidate(plexWatchlistProvider);
}

}  // namespace velmora
