#pragma once

// The live-TV side of the full player, apart from any window: the provider's line-up that the zap keys
// move through, the favourites and recents, the last channel, a zap asked for before the line-up is
// there, the zap banner's timing and the programme on air (for catch-up, the programme being played).
// The page shows what it holds, and switches channel when it asks (switchRequested).
//
// A live item watches its line-up from the start and keeps it across channel changes, so a zap never
// waits for it; a film or episode loads it only when its last-channel button needs it.

#include "data/channel.h"
#include "data/line_up.h"
#include "data/guide/epg_index.h"
#include "data/player/quad_view_args.h"
#include "data/sources/provider_store.h"
#include "platform/state/watch.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <optional>

namespace velmora {

class LiveCompanion : public QObject
{
    Q_OBJECT
public:
    LiveCompanion(ProviderContainer &container, Channel channel, QObject *parent = nullptr);

    // The page plays channel now; the line-up and the guide stay when its provider is the same.
    void setChannel(Channel channel);
    [[nodiscard]] const Channel &channel() const { return m_channel; }
    [[nodiscard]] bool isLive() const { return m_live; }

    [[nodiscard]] const IptvProviderPtr &source() const { return m_source; }
    [[nodiscard]] const LineUp &visibleChannels() const { return m_visible; }
    [[nodiscard]] bool isLineUpLoaded() const { return m_lineUpLoaded; }
    // The line-up's failure (redacted); empty while there is none.
    [[nodiscard]] const QString &lineUpError() const { return m_lineUpError; }
    [[nodiscard]] const std::optional<EpgIndex> &guide() const { return m_guide; }
    [[nodiscard]] const QStringList &favorites() const { return m_favorites; }
    [[nodiscard]] const QStringList &recents() const { return m_recents; }

    // The top bar's last channel: the newest recent that is not the playing one, when the line-up shows it.
    [[nodiscard]] const std::optional<Channel> &lastChannel() const { return m_lastChannel; }
    // The panel's "Last Channel": the newest recent in the line-up that is not the playing one.
    [[nodiscard]] std::optional<Channel> previousRecent() const;
    [[nodiscard]] std::optional<EpgProgramme> nowProgramme() const;
    [[nodiscard]] std::optional<EpgProgramme> nextProgramme() const;
    [[nodiscard]] QString nowTitle() const;
    [[nodiscard]] bool isFavorite() const { return m_favorites.contains(m_channel.id); }
    // The multi-view's argument, none while the line-up is empty.
    [[nodiscard]] std::optional<QuadViewArgs> quadArgs() const;

    // Moves delta places through the line-up, wrapping; a zap asked before the line-up is there goes once it is.
    void zap(int delta);
    // Switches to channel with the banner; nothing when it is the playing one.
    void playLiveChannel(const Channel &channel);
    // Shows the banner when a zap was heading for the channel now playing.
    void maybeShowZapBanner();
    [[nodiscard]] bool isZapBannerVisible() const { return m_bannerVisible; }
    void hideZapBanner();
    // Favourites are watched from the first view that shows them on.
    void watchFavorites();
    // A view shows the line-up (the panel, the guide sheet): it is loaded for a film too.
    void needLineUp();

Q_SIGNALS:
    // Anything shown changed: recents, favourites, the line-up, the guide or the last channel.
    void changed();
    void lineUpChanged();
    void guideChanged();
    void zapBannerChanged(bool visible);
    // The page plays channel from now on (a zap or the panel's last channel).
    void switchRequested(const velmora::Channel &channel);

private:
    void followSources(const SourceList &sources);
    void updateNeeds();
    void watchLineUp();
    void watchGuide();
    void updateLastChannel();
    [[nodiscard]] QDateTime guideMoment() const;

    Watch m_watch;
    Watch m_lineUpWatch;
    Channel m_channel;
    bool m_live;
    SourceList m_sources;
    IptvProviderPtr m_source;
    bool m_lineUpWatched = false;
    bool m_guideWatched = false;
    bool m_lineUpNeeded = false;
    bool m_favoritesWatched = false;
    bool m_lineUpLoaded = false;
    QString m_lineUpError;
    LineUp m_visible;
    std::optional<EpgIndex> m_guide;
    QStringList m_recents;
    QStringList m_favorites;
    std::optional<Channel> m_lastChannel;
    int m_queuedZap = 0;
    bool m_bannerVisible = false;
    QTimer m_bannerTimer;
};

}  // namespace velmora
