/*
 * Follows recents and sources through one watch, and the line-up and guide of the playing
 * channel's source through a second one that can be dropped alone. Changes of source, channel or
 * recents go through updateNeeds, which starts the missing loads, and updateLastChannel. A zap
 * picks a target from the line-up, records it as pending and emits switchRequested; the banner
 * appears only when maybeShowZapBanner later finds that the playing channel was the pending one.
 */
#include "ui/screens/player/live_companion.h"

#include "data/favorites/favorites_notifier.h"
#include "data/favorites/recents_notifier.h"
#include "data/guide/epg_index_provider.h"
#include "data/live/visible_channels.h"
#include "data/player/item_kind.h"
#include "data/player/live_tv.h"
#include "data/player/player_control_rules.h"
#include "data/sources/providers_notifier.h"
#include "data/sources/source_failure.h"

#include <utility>

namespace velmora {

namespace {

// The guide speaks for a channel on air and for a catch-up programme (its own slot). A recording or an
// extra is a file of its own: the channel's programme now is someone else's title.
bool readsGuide(const Channel &channel)
{
    return playsAsLive(channel) || isCatchupId(channel.id);
}

}  // namespace

LiveCompanion::LiveCompanion(ProviderContainer &container, Channel channel, QObject *parent)
    : QObject(parent)
    , m_watch(container)
    , m_lineUpWatch(container)
    , m_channel(std::move(channel))
    , m_live(isLiveItem(m_channel))
{
    m_bannerTimer.setSingleShot(true);
    m_bannerTimer.setInterval(kZapBannerDuration);
    connect(&m_bannerTimer, &QTimer::timeout, this, &LiveCompanion::hideZapBanner);
    // Until a source is known, updateNeeds returns at once, so recents may arrive before the
    // sources; followSources runs both updates again.
    m_watch(recentsProvider, [this](const AsyncValue<QStringList> &recents) {
        m_recents = recents.valueOr(QStringList());
        updateNeeds();
        updateLastChannel();
    });
    m_watch(providersProvider, [this](const AsyncValue<SourceList> &sources) {
        followSources(sources.valueOr(SourceList()));
    });
}

void LiveCompanion::setChannel(Channel channel)
{
    // Compared before the move below, which overwrites the old channel and its provider id.
    const bool otherSource = channel.providerId != m_channel.providerId;
    m_channel = std::move(channel);
    m_live = isLiveItem(m_channel);
    if (otherSource)
        followSources(m_sources);
    updateNeeds();
    updateLastChannel();
}

void LiveCompanion::followSources(const SourceList &sources)
{
    m_sources = sources;
    IptvProviderPtr found;
    for (const IptvProviderPtr &source : sources)
        if (source && source->id == m_channel.providerId)
            found = source;
    // An update that leaves the matched source equal keeps the line-up and guide. Otherwise
    // everything read from the old source is dropped and the flags reset, so that updateNeeds
    // below can start new watches. If no source matches, the state stays empty.
    if (found != m_source) {
        m_source = found;
        m_lineUpWatch.clear();
        m_lineUpWatched = m_guideWatched = m_lineUpLoaded = false;
        m_lineUpError.clear();
        m_visible.clear();
        m_guide.reset();
        Q_EMIT lineUpChanged();
        Q_EMIT guideChanged();
    }
    updateNeeds();
    updateLastChannel();
}

void LiveCompanion::updateNeeds()
{
    if (!m_source)
        return;
    // This only decides when to start: a line-up already watched stays so when the need passes,
    // until the source changes.
    const bool wanted = m_live || m_lineUpNeeded || m_queuedZap != 0 || lastChannelId(m_recents, m_channel.id);
    if (wanted && !m_lineUpWatched)
        watchLineUp();
    if (readsGuide(m_channel) && m_channel.epgChannelId && !m_guideWatched)
        watchGuide();
}

void LiveCompanion::watchLineUp()
{
    m_lineUpWatched = true;
    m_lineUpWatch(visibleChannelsProvider(m_source), [this](const AsyncValue<LineUp> &channels) {
        m_visible = channels.valueOr(LineUp());
        m_lineUpLoaded = channels.hasValue();
        m_lineUpError = channels.errorWords(sourceFailure(m_source, QStringLiteral("the channel list")));
        // Listeners hear of the new line-up before a queued zap can ask them to switch. The queued
        // value is swapped for 0 as it is used, so later deliveries do not repeat it.
        Q_EMIT lineUpChanged();
        // A zap asked for before the line-up was there goes once it is.
        if (m_lineUpLoaded && m_queuedZap != 0)
            zap(std::exchange(m_queuedZap, 0));
        updateLastChannel();
    });
}

void LiveCompanion::watchGuide()
{
    m_guideWatched = true;
    m_lineUpWatch(epgIndexProvider(m_source), [this](const AsyncValue<EpgIndex> &guide) {
        m_guide = guide.value();
        Q_EMIT guideChanged();
        Q_EMIT changed();
    });
}

void LiveCompanion::watchFavorites()
{
    if (m_favoritesWatched)
        return;
    m_favoritesWatched = true;
    m_watch(favoritesProvider, [this](const AsyncValue<QStringList> &favorites) {
        m_favorites = favorites.valueOr(QStringList());
        Q_EMIT changed();
    });
}

void LiveCompanion::needLineUp()
{
    // Never reset, so the line-up of a later source is loaded as well.
    m_lineUpNeeded = true;
    updateNeeds();
}

void LiveCompanion::updateLastChannel()
{
    std::optional<Channel> found;
    if (const std::optional<QString> id = lastChannelId(m_recents, m_channel.id)) {
        const QByteArray wanted = id->toUtf8();
        // The wanted id is converted once and compared as bytes, so a channel is built only for
        // the match. The scan runs backwards, so of two equal ids the later one is taken.
        for (qsizetype i = m_visible.size() - 1; i >= 0; --i) {
            if (m_visible.idUtf8(i) == QByteArrayView(wanted)) {
                found = m_visible.at(i);
                break;
            }
        }
    }
    m_lastChannel = found;
    Q_EMIT changed();
}

std::optional<Channel> LiveCompanion::previousRecent() const
{
    return previousRecentChannel(m_recents, m_visible, m_channel.id);
}

QDateTime LiveCompanion::guideMoment() const
{
    // Catch-up plays a programme of the past: the guide is read at its start.
    if (const std::optional<qint64> startMs = catchupStartMs(m_channel.id))
        return QDateTime::fromMSecsSinceEpoch(*startMs);
    return QDateTime::currentDateTime();
}

std::optional<EpgProgramme> LiveCompanion::nowProgramme() const
{
    if (!readsGuide(m_channel) || !m_guide)
        return std::nullopt;
    return m_guide->nowFor(m_channel.epgChannelId, guideMoment());
}

std::optional<EpgProgramme> LiveCompanion::nextProgramme() const
{
    if (!readsGuide(m_channel) || !m_guide)
        return std::nullopt;
    return m_guide->nextFor(m_channel.epgChannelId, guideMoment());
}

QString LiveCompanion::nowTitle() const
{
    const std::optional<EpgProgramme> now = nowProgramme();
    return now ? now->title : QString();
}

std::optional<QuadViewArgs> LiveCompanion::quadArgs() const
{
    if (m_visible.isEmpty())
        return std::nullopt;
    QuadViewArgs args;
    args.channels = m_visible;
    // A negative lookup result is raised to 0, so the view then starts at the first channel.
    args.initialIndex = int(std::max<qsizetype>(m_visible.indexOfId(m_channel.id), 0));
    return args;
}

void LiveCompanion::zap(int delta)
{
    if (!m_live)
        return;
    if (!m_lineUpLoaded) {
        // The newest request replaces an earlier one and is not added to it: +1 pressed twice
        // before loading moves one place. A non-zero value also makes updateNeeds load the
        // line-up.
        m_queuedZap = delta;
        updateNeeds();
        return;
    }
    if (const std::optional<Channel> target = zapTarget(m_visible, m_channel.id, delta))
        playLiveChannel(*target);
}

void LiveCompanion::playLiveChannel(const Channel &target)
{
    if (target.id == m_channel.id)
        return;
    // Recorded before the signal, because a directly connected listener runs inside the emit and
    // may already ask for the banner there.
    setPendingZapChannelId(target.id);
    Q_EMIT switchRequested(target);
}

void LiveCompanion::maybeShowZapBanner()
{
    // For an item that is not live the check stops first, and the pending zap is not taken.
    if (!m_live || !takePendingZap(m_channel.id))
        return;
    // Starting a running timer begins its full time again, so quick zaps keep the banner up.
    m_bannerTimer.start();
    m_bannerVisible = true;
    Q_EMIT zapBannerChanged(true);
}

void LiveCompanion::hideZapBanner()
{
    // Reached from the timeout and from callers alike; the exchange lets only the first call after
    // a showing emit the signal.
    m_bannerTimer.stop();
    if (!std::exchange(m_bannerVisible, false))
        return;
    Q_EMIT zapBannerChanged(false);
}

}  // namespace velmora
