#pragma once

// The hub's hero (`_TvHero`): 540 px of the current slide's picture under shades, its title, subtitle,
// "Play" and "More Info", and one bar per slide. Every 9 s, while shown, the next slide cross-fades in over
// 700 ms. With no slides it is 320 px of empty space.

#include "ui/screens/tv/tv_hub_derivations.h"

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

namespace velmora {

class ImageSource;
class TvButton;

class TvHero : public QWidget
{
    Q_OBJECT
public:
    // images may be null (dark fills only) and must outlive the hero.
    explicit TvHero(ImageSource *images, QWidget *parent = nullptr);

    // The index stays; it is read modulo the new count.
    void setSlides(QList<TvHeroSlide> slides);
    [[nodiscard]] const QList<TvHeroSlide> &slides() const { return m_slides; }
    [[nodiscard]] int currentIndex() const { return heroSlideAt(m_index, m_slides.size()); }
    [[nodiscard]] const TvHeroSlide *currentSlide() const;
    [[nodiscard]] bool showsSlideBars() const { return m_slides.size() > 1; }
    [[nodiscard]] int rotationMs() const { return m_rotation.interval(); }

    // The rotation's tick: the next slide, when shown and there is one.
    void advance();

    [[nodiscard]] TvButton *playButton() const { return m_play; }
    [[nodiscard]] TvButton *infoButton() const { return m_info; }

Q_SIGNALS:
    // "Play" or "More Info" of the current slide.
    void opened(const velmora::TvDestination &destination);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showCurrent();
    void placeButtons();
    void paintPicture(QPainter &p, const TvHeroSlide &slide, qreal opacity);
    void paintTexts(QPainter &p, const TvHeroSlide &slide);
    void paintBars(QPainter &p);

    ImageSource *m_images;
    QList<TvHeroSlide> m_slides;
    int m_index = 0;
    std::optional<TvHeroSlide> m_shown;     // slides are told apart by their titles
    std::optional<TvHeroSlide> m_previous;  // fading out under the current one
    qreal m_fade = 1.0;
    int m_barsFrom = 0;
    qreal m_bars = 1.0;
    QTimer m_rotation;
    QVariantAnimation m_fadeAnimation;
    QVariantAnimation m_barsAnimation;
    TvButton *m_play;
    TvButton *m_info;
};

}  // namespace velmora
