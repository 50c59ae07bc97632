#pragma once

// The top of a series' page: its artwork (TMDB's backdrop) under a shade into black, the poster and the
// facts in white: title, year, rating, genres, the unwatched count and the overview (the server's, else
// TMDB's).

#include "data/catalogue/catalogue_records.h"
#include "data/tmdb/tmdb_records.h"
#include "platform/state/watch.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace velmora {

class BackdropView;
class ClampedLabel;
class DetailPoster;
class ImageLoader;

class SeriesHeader : public QWidget
{
    Q_OBJECT
public:
    SeriesHeader(ProviderContainer &container, std::shared_ptr<ImageLoader> images, SeriesItem series,
                 QWidget *parent = nullptr);

    [[nodiscard]] BackdropView *backdrop() const { return m_backdrop; }
    [[nodiscard]] DetailPoster *poster() const { return m_poster; }
    [[nodiscard]] ClampedLabel *overview() const { return m_overview; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildFacts();
    void showTmdb(const std::optional<TmdbResult> &result);

    Watch m_watch;
    SeriesItem m_series;
    BackdropView *m_backdrop;
    DetailPoster *m_poster;
    ClampedLabel *m_overview = nullptr;
};

}  // namespace velmora
