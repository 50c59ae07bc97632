#pragma once

// The programme guide's grid as one custom-painted scroll area: the header cell and the time ruler on top,
// the frozen channel column on the left, the programme blocks and the now marker in the rest. Only the
// rows and blocks in view are painted; taps and tooltips are hit-tested, no widget per programme. The
// horizontal scroll bar is the one offset the ruler, every row and the now marker share. With the focus,
// one block (or channel cell) is current: the arrows move it, Enter or Space opens it.

#include "data/channel.h"
#include "data/guide/epg_index.h"
#include "ui/screens/guide/block_skin.h"
#include "ui/screens/guide/guide_text_cache.h"
#include "ui/screens/guide/guide_texts.h"

#include <QAbstractScrollArea>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <optional>

class QKeyEvent;

namespace velmora {

class LoaderImageSource;

class EpgGridView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit EpgGridView(QWidget *parent = nullptr);

    void setGuide(QList<Channel> rows, EpgIndex index, QDateTime gridStart, qsizetype guideCount);
    // The time of the now marker and of the blocks' live and catch-up marks.
    void setNow(const QDateTime &now);
    void setLogos(LoaderImageSource *logos) { m_logos = logos; }

    [[nodiscard]] int offset() const;
    [[nodiscard]] int maxOffset() const;
    // Animates the shared offset to target (clamped), ease-out cubic; a new jump replaces a running one.
    void animateTo(int target, int durationMs);
    [[nodiscard]] bool isAnimating() const;
    // Where the offset ends up: the running jump's end, else the offset.
    [[nodiscard]] int targetOffset() const;

    [[nodiscard]] const QList<Channel> &rows() const { return m_rows; }
    [[nodiscard]] const QDateTime &gridStart() const { return m_gridStart; }

    // What lies under a point of the viewport.
    struct Hit
    {
        int row = -1;
        std::optional<qsizetype> programme;  // index in the row's programme list; none on the channel cell
        bool operator==(const Hit &) const = default;
    };
    [[nodiscard]] std::optional<Hit> hitAt(const QPoint &viewportPos) const;
    // Where the block of a programme is in viewport coordinates (for tests and the tour).
    [[nodiscard]] QRect blockRect(int row, qsizetype programme) const;

    // Paints one frame into a painter of the viewport's size (the benchmark's path).
    void paintFrame(QPainter &painter, const QRect &area);

    // The block or channel cell the keys act on; none until the grid first takes the focus.
    [[nodiscard]] const std::optional<Hit> &current() const { return m_current; }
    void setCurrent(const Hit &hit);
    // The keys the grid acts on while it has the focus, before the guide's own keys.
    [[nodiscard]] static bool isNavigationKey(int key);

Q_SIGNALS:
    void channelTapped(int row);
    void programmeTapped(int row, qsizetype programme);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Frame;
    [[nodiscard]] Frame frameLook(QPainter &p);
    void moveAcross(int step);
    void moveAlong(int step);
    void reveal(const Hit &hit);
    [[nodiscard]] int firstVisibleRow() const;
    void updateRanges();
    void showTooltip();
    [[nodiscard]] int rowsTop() const;
    [[nodiscard]] EpgIndex::Programmes programmesOf(int row) const;
    void paintHeader(QPainter &p, const Frame &f, const QRect &area);
    void paintBlocks(QPainter &p, const Frame &f, int row, int y, int left, int right);
    void paintChannelCell(QPainter &p, const Frame &f, const Channel &channel, const QRect &cell);
    void paintNowLine(QPainter &p, const Frame &f, const QRect &area);
    void paintFocus(QPainter &p, const Frame &f);

    QList<Channel> m_rows;
    QList<EpgIndex::Programmes> m_rowProgrammes;
    EpgIndex m_index;
    QDateTime m_gridStart;
    QDateTime m_now;
    // Local times convert through the time zone on every call: painting uses these instead.
    qint64 m_gridStartMs = 0;
    qint64 m_nowMs = 0;
    QList<guide::RulerTick> m_ticks;
    qsizetype m_guideCount = 0;
    LoaderImageSource *m_logos = nullptr;
    QVariantAnimation m_jump;
    QTimer m_tooltipTimer;
    QPoint m_hoverPos;
    std::optional<Hit> m_pressed;
    std::optional<Hit> m_current;
    GuideTextCache m_texts;
    QFont m_textsFont;
    BlockSkin m_plainSkin;
    BlockSkin m_liveSkin;
    BlockSkin m_catchupSkin;
    QPixmap m_tvIcon;
    QColor m_tvIconColor;
};

}  // namespace velmora
