#pragma once

// The television hub (`TvHubScreen`): the page "/" shows in television mode. A rotating hero, then the
// Continue Watching, Live TV, Recently Added Movies and Recently Added Series rails (each only when it has
// tiles, films and series within the profile's rating cap), or an empty state when none has any; over them
// the top bar and the update banner. Everything is reached with the arrow keys and acts on Enter or Select.
// It checks for an update after its first frame and on each return to the foreground.

#include "data/catalogue/catalogue_records.h"
#include "data/sources/provider_store.h"
#include "platform/state/watch.h"
#include "ui/router/route_page.h"
#include "ui/screens/tv/tv_hub_derivations.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QScrollArea;

namespace velmora {

class ImageSource;
class LoaderImageSource;
class TvEmptyState;
class TvHero;
class TvRail;
class TvTopChrome;
class TvUpdateBanner;

class TvHubScreen : public QWidget, public RoutePage
{
    Q_OBJECT
public:
    // images: where tiles and slides get their pictures; the image loader's when null.
    explicit TvHubScreen(ProviderContainer &container, QWidget *parent = nullptr, ImageSource *images = nullptr);
    ~TvHubScreen() override;

    // The application came back to the foreground (AppForeground::resumed calls it).
    void returnToForeground();
    // Leads where a tile or slide leads.
    void open(const TvDestination &destination);

    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] TvHero *hero() const { return m_hero; }
    [[nodiscard]] TvRail *continueRail() const { return m_continueRail; }
    [[nodiscard]] TvRail *liveRail() const { return m_liveRail; }
    [[nodiscard]] TvRail *moviesRail() const { return m_moviesRail; }
    [[nodiscard]] TvRail *seriesRail() const { return m_seriesRail; }
    [[nodiscard]] TvEmptyState *emptyState() const { return m_empty; }
    [[nodiscard]] TvUpdateBanner *updateBanner() const { return m_banner; }
    [[nodiscard]] TvTopChrome *topChrome() const { return m_chrome; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildColumn(QWidget *column, ImageSource *images);
    void connectActions();
    void watchProviders();
    void followLiveSource();
    void rebuild();
    void placeOverlays();
    void checkForUpdate();
    [[nodiscard]] QWidget *firstFocusable() const;

    Watch m_watch;
    std::unique_ptr<LoaderImageSource> m_ownImages;
    QScrollArea *m_scroll = nullptr;
    TvHero *m_hero = nullptr;
    TvRail *m_continueRail = nullptr;
    TvRail *m_liveRail = nullptr;
    TvRail *m_moviesRail = nullptr;
    TvRail *m_seriesRail = nullptr;
    TvEmptyState *m_empty = nullptr;
    TvTopChrome *m_chrome = nullptr;
    TvUpdateBanner *m_banner = nullptr;

    // The providers' values (empty while loading or failed) and whether each is loading.
    QList<ContinueItem> m_continue;
    QList<MovieEntry> m_films;
    QList<SeriesEntry> m_series;
    SourceList m_sources;
    IptvProviderPtr m_liveSource;
    LineUp m_channels;
    bool m_continueLoading = true;
    bool m_filmsLoading = true;
    bool m_seriesLoading = true;
    bool m_sourcesLoading = true;
    bool m_channelsLoading = false;
    bool m_loading = true;
    bool m_checkedOnce = false;
    QPointer<QWidget> m_leftFrom;  // what had the focus when it left the page
    QMetaObject::Connection m_focusWatch;

    // What the rails show, row by row, after the rating cap.
    QList<ContinueItem> m_shownContinue;
    QList<Channel> m_shownChannels;
    QList<MovieEntry> m_shownFilms;
    QList<SeriesEntry> m_shownSeries;
};

}  // namespace velmora
