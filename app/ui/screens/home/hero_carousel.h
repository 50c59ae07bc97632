#pragma once

// The featured strip at the top of the hub: one slide at a time over a wide backdrop (TMDB's, else the
// item's picture), cross-fading every 7 s while there are two slides or more, with dots to jump to one.
// Each slide offers play (or resume) and details; a tap elsewhere on it opens the details.

#include "platform/state/watch.h"
#include "ui/screens/home/hub_derivations.h"

#include <QImage>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class QLabel;
class QPushButton;

namespace velmora {

class ImageSource;

class HeroCarousel : public QWidget
{
    Q_OBJECT
public:
    HeroCarousel(ProviderContainer &container, ImageSource *images, QWidget *parent = nullptr);

    // The slides of this rebuild; none hides the strip. The index stays, taken modulo the new count.
    void setSlides(QList<HeroEntry> slides);
    [[nodiscard]] const QList<HeroEntry> &slides() const { return m_slides; }
    // The slide shown: the index modulo the number of slides.
    [[nodiscard]] int shownSlide() const;
    [[nodiscard]] bool isRotating() const { return m_timer.isActive(); }
    // What a tick of the rotation does, and a tap on dot n.
    void advance();
    void showSlide(int n);
    [[nodiscard]] QUrl backdrop() const { return m_backdrop; }

    [[nodiscard]] QPushButton *playButton() const { return m_play; }
    [[nodiscard]] QPushButton *detailsButton() const { return m_details; }
    [[nodiscard]] QLabel *remainingLabel() const { return m_remaining; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ensureTimer(qsizetype slides);
    void present();
    void lookUpBackdrop(const HeroEntry &entry);
    void setIndex(int index);
    [[nodiscard]] QImage currentBackdrop();
    [[nodiscard]] QRectF dotRect(int n) const;
    void paintShades(QPainter &painter) const;
    void paintDots(QPainter &painter) const;
    void paintProgress(QPainter &painter) const;

    Watch m_watch;
    ImageSource *m_images;
    QList<HeroEntry> m_slides;
    int m_index = 0;
    int m_previousIndex = 0;
    QTimer m_timer;
    QVariantAnimation m_fade;   // 0 = the old slide, 1 = the new one
    QVariantAnimation m_dots;   // the dots' widths between the old index and the new one
    QImage m_outgoing;
    QImage m_lastPainted;
    QUrl m_backdrop;
    QWidget *m_text;
    QLabel *m_badge;
    QLabel *m_title;
    QLabel *m_meta;
    QPushButton *m_play;
    QPushButton *m_details;
    QLabel *m_remaining;
};

}  // namespace velmora
