#pragma once

// The episodes of the chosen season, one row each with a divider between: the number in a round badge
// (tagged "NEXT" on the episode to watch next), the title, then the watched bar or the plot, and a play
// mark. Choosing a row plays its episode.

#include "data/catalogue/catalogue_records.h"
#include "data/playback/playback_position.h"

#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace velmora {

class EpisodeRow;

class EpisodeList : public QWidget
{
    Q_OBJECT
public:
    explicit EpisodeList(std::function<void(const Episode &)> onPlay, QWidget *parent = nullptr);

    // saved: the resume positions by episode key; nextUp: the episode that carries the tag, when it is in
    // this season.
    void setEpisodes(const QList<Episode> &episodes, const QMap<QString, PlaybackPosition> &saved,
                     const std::optional<Episode> &nextUp, const QString &providerId);
    [[nodiscard]] QList<EpisodeRow *> rows() const { return m_rows; }

private:
    std::function<void(const Episode &)> m_onPlay;
    QVBoxLayout *m_column;
    QList<QWidget *> m_items;
    QList<EpisodeRow *> m_rows;
};

class EpisodeRow : public QWidget
{
    Q_OBJECT
public:
    EpisodeRow(const Episode &episode, bool nextUp, std::optional<double> progress, std::function<void()> onPlay,
               QWidget *parent = nullptr);

    [[nodiscard]] const Episode &episode() const { return m_episode; }
    [[nodiscard]] bool isNextUp() const { return m_nextUp; }
    // The watched bar's fraction; none when the row shows the plot instead.
    [[nodiscard]] std::optional<double> progress() const { return m_progress; }
    [[nodiscard]] bool showsPlot() const { return m_showsPlot; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Episode m_episode;
    bool m_nextUp;
    std::optional<double> m_progress;
    bool m_showsPlot = false;
    bool m_hovered = false;
    std::function<void()> m_onPlay;
};

}  // namespace velmora
