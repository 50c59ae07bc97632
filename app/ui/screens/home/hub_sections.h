#pragma once

// The hub's content under its banners, in order: the hero carousel, "My Media", "Recent channels",
// "Tonight's pick", "Continue Watching", "Picked for you", "Recommended for you", "Latest Movies" (with its
// AI blurb), "Latest Series" and the rails of the three most common genres. Every section works its content
// out anew from the watched lists (hub_derivations.h) and takes no space when it has nothing to show.

#include "data/library/continue_watching.h"
#include "data/library/library_lists.h"
#include "data/library/rating_cap.h"
#include "data/sources/provider_store.h"
#include "platform/state/watch.h"
#include "ui/screens/home/hub_derivations.h"

#include <QHash>
#include <QWidget>

#include <map>
#include <memory>

class QStyledItemDelegate;
class QVBoxLayout;

namespace velmora {

class AiBlurb;
class AiTonightCard;
class HeroCarousel;
class HubRail;
class HubRailSkeleton;
class ImageSource;
class MediaTileDelegate;
class SkeletonHero;
class TileGridView;
class TmdbPoster;

class HubSections : public QWidget
{
    Q_OBJECT
public:
    // images may be null: the hub's own loader-backed source then.
    explicit HubSections(ProviderContainer &container, QWidget *parent = nullptr, ImageSource *images = nullptr);
    ~HubSections() override;

    // The last value of a list, kept while it reloads or after a failed reload.
    template <typename T>
    struct Latest
    {
        std::optional<T> value;
        AsyncStatus status = AsyncStatus::Loading;
        void take(const AsyncValue<T> &state)
        {
            status = state.status();
            if (const T *next = state.valueOrNull())
                value = *next;
        }
        [[nodiscard]] bool waiting() const { return !value && status == AsyncStatus::Loading; }
        [[nodiscard]] bool failed() const { return status == AsyncStatus::Error; }
        [[nodiscard]] T orEmpty() const { return value.value_or(T()); }
    };

    [[nodiscard]] HeroCarousel *hero() const { return m_hero; }
    [[nodiscard]] SkeletonHero *heroSkeleton() const { return m_heroSkeleton; }
    [[nodiscard]] HubRail *myMedia() const { return m_media; }
    [[nodiscard]] AiTonightCard *tonightCard() const { return m_tonight; }
    [[nodiscard]] AiBlurb *moviesBlurb() const { return m_blurb; }
    // Every rail in page order, shown or not.
    [[nodiscard]] QList<HubRail *> rails() const;
    [[nodiscard]] QList<HubRail *> shownRails() const;
    [[nodiscard]] QList<HubRailSkeleton *> shownSkeletons() const;
    // The items of "Continue Watching" as its tiles show them.
    [[nodiscard]] const ContinueItems &continueShown() const { return m_continueShown; }
    // The "My Media" row, whose first tile ("Live TV") takes the keyboard when the hub opens.
    [[nodiscard]] TileGridView *myMediaView() const;
    // Asks before hiding an item from "Continue Watching" (a held tile).
    void confirmRemove(const ContinueItem &item);

private:
    struct Lists;

    void buildSections(ImageSource *images);
    HubRail *addRail(const QString &title, QStyledItemDelegate *delegate, int height);
    HubRail *addPosterRail(const QString &title);
    void watchProviders();
    void followLineups();
    void rebuild();
    void showHero();
    void showMyMedia();
    void showRecentChannels();
    void showContinue();
    void showPicks();
    void showRecommended();
    void showLatest();
    void showGenres();
    void setTargets(HubRail *rail, QList<HubTarget> targets);
    void openShortcut(int row);

    Watch m_watch;
    std::unique_ptr<ImageSource> m_ownImages;
    TmdbPoster *m_posters = nullptr;
    std::unique_ptr<Lists> m_lists;
    std::map<QString, std::unique_ptr<Watch>> m_lineupWatches;  // by source id
    QVBoxLayout *m_column;
    HeroCarousel *m_hero = nullptr;
    SkeletonHero *m_heroSkeleton = nullptr;
    HubRail *m_media = nullptr;
    MediaTileDelegate *m_mediaLook = nullptr;
    HubRail *m_recentChannels = nullptr;
    AiTonightCard *m_tonight = nullptr;
    HubRail *m_continue = nullptr;
    HubRailSkeleton *m_continueSkeleton = nullptr;
    HubRail *m_picks = nullptr;
    HubRail *m_recommended = nullptr;
    HubRail *m_latestMovies = nullptr;
    HubRailSkeleton *m_latestMoviesSkeleton = nullptr;
    AiBlurb *m_blurb = nullptr;
    HubRail *m_latestSeries = nullptr;
    HubRailSkeleton *m_latestSeriesSkeleton = nullptr;
    QList<HubRail *> m_genreRails;
    QHash<HubRail *, QList<HubTarget>> m_targets;
    ContinueItems m_continueShown;
};

}  // namespace velmora
