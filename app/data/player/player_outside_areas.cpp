/*
 * Supplies do-nothing coroutine bodies for the player's outside interfaces, and the providers that
 * build the derived objects the player really gets. Callers read a provider and await the base
 * interface, so a body here runs only where the derived class does not override it. Two plain
 * helpers read a channel id and a stream URL.
 */
#include "data/player/player_outside_areas.h"

#include "data/downloads/player_downloads.h"
#include "data/library/next_episode.h"
#include "data/library/plex_watchlist.h"
#include "data/servers/server_chapters.h"

#include <QStringList>

namespace velmora {

QCoro::Task<std::optional<QString>> PlayerDownloads::localPath(QString)
{
    co_return std::nullopt;
}

QCoro::Task<> PlayerDownloads::enqueueAutomatic(Channel)
{
    co_return;
}

QCoro::Task<> PlayerDownloads::deleteFinishedAutomatic(QString)
{
    co_return;
}

QCoro::Task<> PlayerDownloads::markUnplayable(QString, QString)
{
    co_return;
}

QCoro::Task<std::optional<Channel>> NextEpisodes::next(NextEpisodeRequest)
{
    // No episode ends the prefetch loop in PlayerSession.
    co_return std::nullopt;
}

QCoro::Task<WatchlistRemoval::Outcome> WatchlistRemoval::removeFinished(QString)
{
    // PlayerSession retries at a later save tick only after failed, so this answer settles the
    // matter for that session.
    co_return Outcome::nothingToRemove;
}

QCoro::Task<QList<Chapter>> ChapterSource::chapters(IptvProviderPtr, QString, CancelToken)
{
    co_return QList<Chapter>{};
}

const Provider<std::shared_ptr<PlayerDownloads>> playerDownloadsProvider(
    [](Ref ref) -> std::shared_ptr<PlayerDownloads> { return std::make_shared<DownloadsForPlayer>(ref.container()); },
    {.name = "playerDownloadsProvider"});
const Provider<std::shared_ptr<NextEpisodes>> nextEpisodesProvider(
    [](Ref ref) -> std::shared_ptr<NextEpisodes> { return std::make_shared<LibraryNextEpisodes>(ref.container()); },
    {.name = "nextEpisodesProvider"});
const Provider<std::shared_ptr<WatchlistRemoval>> watchlistRemovalProvider(
    [](Ref ref) -> std::shared_ptr<WatchlistRemoval> { return std::make_shared<PlexWatchlistRemoval>(ref.container()); },
    {.name = "watchlistRemovalProvider"});
const Provider<std::shared_ptr<ChapterSource>> chapterSourceProvider(
    [](Ref) -> std::shared_ptr<ChapterSource> { return std::make_shared<ServerChapters>(); },
    {.name = "chapterSourceProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<PlayerDownloads>);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<NextEpisodes>);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<WatchlistRemoval>);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<ChapterSource>);

std::optional<QString> chapterItemId(const QString &channelId)
{
    const QStringList parts = channelId.split(u':');
    // The size test must come first, as parts[1] is read after it; "src:vod" has two parts and
    // gives none.
    if (parts.size() < 3 || (parts[1] != QLatin1String("episode") && parts[1] != QLatin1String("vod")))
        return std::nullopt;
    // Joining again keeps colons inside the item id: "src:episode:a:b" gives "a:b".
    return parts.mid(2).join(u':');
}

QString downloadExtensionFor(const QString &url)
{
    // Matches anywhere, so a query after the name does no harm: "x.mkv?k=1" gives mkv.
    return url.contains(QLatin1String(".mkv")) ? QStringLiteral("mkv") : QStringLiteral("mp4");
}

}  // namespace velmora
