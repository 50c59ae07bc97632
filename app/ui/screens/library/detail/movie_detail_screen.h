#pragma once

// The page of one film on "/movie-detail": its artwork under a header that collapses to the bar as the page
// scrolls, the poster with the resume bar, the facts, "PLAY" or "RESUME" with "Restart", the download
// control, the overview (the server's, else TMDB's), the cast, the extras and similar films. It keeps no
// state of its own: everything follows the providers it watches.

#include "data/catalogue/catalogue_keys.h"
#include "data/playback/playback_position.h"
#include "data/tmdb/tmdb_records.h"
#include "platform/state/watch.h"
#include "ui/screens/library/detail/title_detail_page.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

class BackdropView;
class ClampedLabel;
class DetailBarActions;
class DetailPoster;
class DownloadButton;
class ExtrasRail;
class ImageSource;
class PageBar;
class SimilarMoviesRail;

class MovieDetailScreen : public TitleDetailPage<MovieDetailKey>
{
    Q_OBJECT
public:
    // images: where poster tiles come from; none: the application's image loader.
    MovieDetailScreen(ProviderContainer &container, MovieDetailKey key, QWidget *parent = nullptr,
                      ImageSource *images = nullptr);
    ~MovieDetailScreen() override;

    [[nodiscard]] QPushButton *playButton() const { return m_play; }
    [[nodiscard]] QPushButton *restartButton() const { return m_restart; }
    [[nodiscard]] DownloadButton *downloadButton() const { return m_download; }
    [[nodiscard]] DetailBarActions *barActions() const { return m_actions; }
    [[nodiscard]] DetailPoster *poster() const { return m_poster; }
    [[nodiscard]] BackdropView *backdrop() const { return m_backdrop; }
    [[nodiscard]] QLabel *remainingLabel() const { return m_remaining; }
    [[nodiscard]] QLabel *overviewLabel() const { return m_overview; }
    [[nodiscard]] QLabel *factsLabel() const { return m_facts; }
    [[nodiscard]] ExtrasRail *extrasRail() const { return m_extras; }
    [[nodiscard]] SimilarMoviesRail *similarRail() const { return m_similar; }
    [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }
    [[nodiscard]] std::optional<qint64> resumePoint() const { return m_resumeMs; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildTop(QWidget *parent);
    QWidget *buildFacts(QWidget *parent);
    QWidget *buildButtons(QWidget *parent);
    void buildBar();
    void buildRails(QVBoxLayout *column, QWidget *parent);
    void watchProviders();

    void showTmdb(const std::optional<TmdbResult> &result);
    void showResume(const std::optional<PlaybackPosition> &saved);
    void collapseBar(int scrolled);

    void play(bool fromResume);
    [[nodiscard]] QCoro::Task<> restart();
    void openFilm(const VodItem &film);

    std::optional<qint64> m_resumeMs;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_top = nullptr;
    BackdropView *m_backdrop = nullptr;
    QWidget *m_barFrame = nullptr;
    PageBar *m_bar = nullptr;
    QLabel *m_barTitle = nullptr;
    DetailBarActions *m_actions = nullptr;
    DetailPoster *m_poster = nullptr;
    ClampedLabel *m_title = nullptr;
    QLabel *m_facts = nullptr;
    QPushButton *m_play = nullptr;
    QPushButton *m_restart = nullptr;
    DownloadButton *m_download = nullptr;
    QLabel *m_remaining = nullptr;
    QLabel *m_overview = nullptr;
    ExtrasRail *m_extras = nullptr;
    SimilarMoviesRail *m_similar = nullptr;
};

}  // namespace velmora
