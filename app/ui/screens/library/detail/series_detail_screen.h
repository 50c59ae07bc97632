#pragma once

// The page of one series on "/series-detail": the header, the cast, one chip per season (lowest first),
// the chosen season's episodes with their progress and the "NEXT" tag, and similar series. The chosen
// season is the page's only state; the saved positions are watched, so bars and tag follow the player.

#include "data/catalogue/catalogue_keys.h"
#include "data/playback/playback_position.h"
#include "platform/state/watch.h"
#include "ui/screens/library/detail/title_detail_page.h"

#include <QMap>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QHBoxLayout;
class QVBoxLayout;

namespace velmora {

class DetailBarActions;
class EpisodeList;
class ImageSource;
class OpeningFocus;
class SeriesHeader;
class SimilarSeriesRail;

class SeriesDetailScreen : public TitleDetailPage<SeriesDetailKey>
{
    Q_OBJECT
public:
    SeriesDetailScreen(ProviderContainer &container, SeriesDetailKey key, QWidget *parent = nullptr,
                       ImageSource *images = nullptr);
    ~SeriesDetailScreen() override;

    [[nodiscard]] std::optional<int> selectedSeason() const { return m_season; }
    [[nodiscard]] QList<QPushButton *> seasonChips() const { return m_chips; }
    [[nodiscard]] EpisodeList *episodes() const { return m_episodes; }
    [[nodiscard]] DetailBarActions *barActions() const { return m_actions; }
    [[nodiscard]] SeriesHeader *header() const { return m_header; }
    [[nodiscard]] SimilarSeriesRail *similarRail() const { return m_similar; }
    [[nodiscard]] QWidget *castRow() const { return m_cast; }
    [[nodiscard]] QLabel *messageLabel() const { return m_message; }
    [[nodiscard]] QWidget *currentView() const;
    [[nodiscard]] QWidget *contentView() const;

    void selectSeason(int season);

private:
    void buildBar(QVBoxLayout *layout);
    QWidget *buildContent();
    void watchProviders();
    void showDetail();
    void showSeasons();
    void showEpisodes();
    void play(const Episode &episode);
    void openSeries(const SeriesItem &series);

    AsyncStatus m_status = AsyncStatus::Loading;
    QString m_error;
    SeriesDetail m_detail;
    QMap<QString, PlaybackPosition> m_saved;
    std::optional<int> m_season;

    DetailBarActions *m_actions = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_loading = nullptr;
    QLabel *m_message = nullptr;
    QScrollArea *m_content = nullptr;
    SeriesHeader *m_header = nullptr;
    QWidget *m_cast = nullptr;
    QWidget *m_chipRow = nullptr;
    QHBoxLayout *m_chipLayout = nullptr;
    QList<QPushButton *> m_chips;
    EpisodeList *m_episodes = nullptr;
    OpeningFocus *m_openingFocus = nullptr;
    SimilarSeriesRail *m_similar = nullptr;
};

}  // namespace velmora
