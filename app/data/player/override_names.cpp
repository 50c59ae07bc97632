/*
 * Collects titles for the ids that have track overrides, in passes that write to one map: resume
 * positions first, then downloads, then each source's line-up and films. A later pass replaces an
 * earlier name for the same id. Each pass catches its own failure, so the names found before it
 * survive, but a failure to load the overrides themselves is not caught here.
 */
#include "data/player/override_names.h"

#include "data/catalogue/catalogue_loader.h"
#include "data/downloads/downloads_notifier.h"
#include "data/live/channel_loader.h"
#include "data/player/channel_track_overrides_notifier.h"
#include "data/player/item_kind.h"
#include "data/playback/playback_notifier.h"
#include "data/sources/providers_notifier.h"
#include "platform/state/instantiate.h"

#include <QSet>

namespace velmora {

namespace {

// The text before the first colon; an id without a colon comes back whole.
QString sourceOf(const QString &id)
{
    return id.section(QLatin1Char(':'), 0, 0);
}

QCoro::Task<OverrideNames> buildOverrideNames(Ref ref)
{
    const ChannelTrackOverrides overrides = co_await ref.watchAsync(channelTrackOverridesProvider);
    OverrideNames names;
    // With no overrides there is nothing to name, so no other provider is watched.
    if (overrides.isEmpty())
        co_return names;
    // A name is a help, not a need: a source that fails to load only leaves its rows unnamed.
    try {
        const PlaybackPositions positions = co_await ref.watchAsync(playbackProvider);
        for (const auto &[id, entry] : overrides) {
            const auto found = positions.constFind(id);
            if (found != positions.cend() && !found->title.trimmed().isEmpty())
                names.byId.insert(id, found->title.trimmed());
        }
    } catch (const std::exception &) {
    }
    try {
        const Downloads downloads = co_await ref.watchAsync(downloadsProvider);
        for (const Download &download : downloads) {
            if (findTrackOverride(overrides, download.id) && !download.title.trimmed().isEmpty())
                names.byId.insert(download.id, download.title.trimmed());
        }
    } catch (const std::exception &) {
    }
    SourceList sources;
    try {
        sources = co_await ref.watchAsync(providersProvider);
    } catch (const std::exception &) {
        // Without the source list the titles from positions and downloads still go out.
        co_return names;
    }
    for (const IptvProviderPtr &source : sources) {
        QStringList channels;
        QSet<QString> films;
        // Sorted by kind first, so a source's line-up or film list is loaded only if an override
        // needs it. Episodes join neither list and keep just a resume or download title.
        for (const auto &[id, entry] : overrides) {
            if (sourceOf(id) != source->id)
                continue;
            if (isFilmId(id))
                films.insert(id);
            else if (!isEpisodeId(id))
                channels << id;
        }
        if (!channels.isEmpty()) {
            try {
                const LineUp lineUp = co_await ref.watchAsync(channelsProvider(source));
                for (const QString &id : channels) {
                    const qsizetype at = lineUp.indexOfId(id);
                    if (at >= 0 && !lineUp.name(at).trimmed().isEmpty())
                        names.byId.insert(id, lineUp.name(at).trimmed());
                }
            } catch (const std::exception &) {
            }
        }
        if (!films.isEmpty()) {
            try {
                const QList<VodItem> items = co_await ref.watchAsync(vodItemsProvider(source));
                // One pass over the films with a set look-up, so the cost does not grow with films
                // times ids.
                for (const VodItem &item : items) {
                    if (films.contains(item.id) && !item.title.trimmed().isEmpty())
                        names.byId.insert(item.id, item.title.trimmed());
                }
            } catch (const std::exception &) {
            }
        }
    }
    co_return names;
}

}  // namespace

const FutureProvider<OverrideNames> overrideNamesProvider([](Ref ref) { return buildOverrideNames(std::move(ref)); },
                                                          {.autoDispose = true, .name = "overrideNamesProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, OverrideNames);

}  // namespace velmora
