#pragma once

// What the player asks of areas built elsewhere: completed and automatic downloads, the next episode, the
// Plex watchlist and media-server chapters. Each is one small interface behind a provider; until its own
// area overrides the provider, the step finds nothing and does nothing.

#include "data/catalogue/next_episode_request.h"
#include "data/channel.h"
#include "data/sources/iptv_provider.h"
#include "platform/net/cancel_token.h"
#include "platform/state/instantiate.h"
#include "platform/state/state.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class PlayerDownloads
{
public:
    virtual ~PlayerDownloads() = default;
    // The file of a completed download of this item (or of the recording a "rec:" id names), or none.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> localPath(QString itemId);
    // Queues an episode as an automatic download; one already downloaded is skipped.
    [[nodiscard]] virtual QCoro::Task<> enqueueAutomatic(Channel episode);
    // Deletes the item's download only when it was automatic and is completed.
    [[nodiscard]] virtual QCoro::Task<> deleteFinishedAutomatic(QString itemId);
    // The completed download of this item did not play: it is marked failed with why, so the stream
    // plays from now on.
    [[nodiscard]] virtual QCoro::Task<> markUnplayable(QString itemId, QString why);
};

class NextEpisodes
{
public:
    virtual ~NextEpisodes() = default;
    // The episode after the current one, as a playable channel; none at the end of a series.
    [[nodiscard]] virtual QCoro::Task<std::optional<Channel>> next(NextEpisodeRequest request);
};

class WatchlistRemoval
{
public:
    enum class Outcome { removed, nothingToRemove, failed };
    virtual ~WatchlistRemoval() = default;
    // Takes a finished film off the Plex watchlist it was matched from.
    [[nodiscard]] virtual QCoro::Task<Outcome> removeFinished(QString filmId);
};

struct Chapter
{
    QString name;
    qint64 startMs = 0;

    bool operator==(const Chapter &) const = default;
};

class ChapterSource
{
public:
    virtual ~ChapterSource() = default;
    // The chapters of an Emby or Jellyfin item; the request ends when cancel fires.
    [[nodiscard]] virtual QCoro::Task<QList<Chapter>> chapters(IptvProviderPtr server, QString itemId,
                                                              CancelToken cancel);
};

extern const Provider<std::shared_ptr<PlayerDownloads>> playerDownloadsProvider;
extern const Provider<std::shared_ptr<NextEpisodes>> nextEpisodesProvider;
extern const Provider<std::shared_ptr<WatchlistRemoval>> watchlistRemovalProvider;
extern const Provider<std::shared_ptr<ChapterSource>> chapterSourceProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, std::shared_ptr<PlayerDownloads>);
VELMORA_DECLARE_ELEMENTS(VALUE, std::shared_ptr<NextEpisodes>);
VELMORA_DECLARE_ELEMENTS(VALUE, std::shared_ptr<WatchlistRemoval>);
VELMORA_DECLARE_ELEMENTS(VALUE, std::shared_ptr<ChapterSource>);

// The media-server item id of a film or episode ("<source>:episode:<item id>", the item id may hold ':'),
// or none for any other id.
[[nodiscard]] std::optional<QString> chapterItemId(const QString &channelId);
// The download's extension for a queued episode.
[[nodiscard]] QString downloadExtensionFor(const QString &url);

}  // namespace velmora
