/*
 * Shows one slide at a time from a list, moves on by timer and paints picture, shades, texts and
 * bars in that order. advance() changes the index and restarts the bars, then showCurrent()
 * compares the new slide with m_shown and starts the cross-fade if it differs. Both animations
 * only write a number and request a repaint; paintEvent reads m_fade and m_bars to draw the state
 * in between. The two buttons are real child widgets, placed on resize to line up with the painted
 * texts.
 */
#include "ui/screens/tv/tv_hero.h"

#include "ui/models/delegate_painting.h"
#include "ui/screens/tv/tv_button.h"
#include "ui/screens/tv/tv_paint.h"
#include "ui/theme/theme_tokens.h"
#include "ui/theme/tv_look.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

namespace velmora {

using namespace tv_look;

TvHero::TvHero(ImageSource *images, QWidget *parent)
    : QWidget(parent)
    , m_images(images)
    , m_play(new TvButton(TvButton::Look::heroPrimary, LineGlyph::play, QStringLiteral("Play"), this))
    , m_info(new TvButton(TvButton::Look::hero, LineGlyph::info, QStringLiteral("More Info"), this))
{
    setObjectName(QStringLiteral("tvHero"));
    m_play->setObjectName(QStringLiteral("tvHeroPlay"));
    m_info->setObjectName(QStringLiteral("tvHeroInfo"));
    for (TvButton *button : {m_play, m_info}) {
        // The slide is looked up at the moment of the click, so both buttons follow the rotation
        // without being reconnected.
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (const TvHeroSlide *slide = currentSlide())
                Q_EMIT opened(slide->destination);
        });
    }
    m_fadeAnimation.setDuration(heroFadeMs);
    m_fadeAnimation.setStartValue(0.0);
    m_fadeAnimation.setEndValue(1.0);
    connect(&m_fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_fade = v.toReal();
        update();
    });
    // Once the new slide is fully opaque the old one is hidden beneath it, so its copy is
    // released.
    connect(&m_fadeAnimation, &QVariantAnimation::finished, this, [this] { m_previous.reset(); });
    m_barsAnimation.setDuration(heroBarsMs);
    m_barsAnimation.setStartValue(0.0);
    m_barsAnimation.setEndValue(1.0);
    connect(&m_barsAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_bars = v.toReal();
        update();
    });
    m_rotation.setInterval(heroRotationMs);
    connect(&m_rotation, &QTimer::timeout, this, &TvHero::advance);
    // The timer keeps running while the page is hidden or has no slides; advance() is what ignores
    // those ticks.
    m_rotation.start();
    setSlides({});
}

// The pointer refers into m_slides, so it must not be kept across setSlides(). It is null when the
// list is empty, which callers use as their test for having something to show.
const TvHeroSlide *TvHero::currentSlide() const
{
    return m_slides.isEmpty() ? nullptr : &m_slides[currentIndex()];
}

void TvHero::setSlides(QList<TvHeroSlide> slides)
{
    m_slides = std::move(slides);
    setFixedHeight(m_slides.isEmpty() ? heroEmptyHeight : heroHeight);
    m_play->setVisible(!m_slides.isEmpty());
    m_info->setVisible(!m_slides.isEmpty());
    showCurrent();
}

void TvHero::advance()
{
    // A covered or closed page keeps its slide.
    if (!isVisible() || m_slides.isEmpty())
        return;
    // Must be read before m_index changes, because it names the bar that shrinks. On the last of
    // three slides this stores 2, and the next line wraps the index to 0.
    m_barsFrom = currentIndex();
    m_index = (currentIndex() + 1) % int(m_slides.size());
    m_barsAnimation.stop();
    m_bars = 0.0;
    m_barsAnimation.start();
    showCurrent();
}

// Compares titles, so new data under the same title is painted without another fade. m_shown is a
// copy rather than a pointer, which lets the outgoing slide outlive a replaced list. It has to
// move to m_previous before it is overwritten.
void TvHero::showCurrent()
{
    const TvHeroSlide *slide = currentSlide();
    const bool changed = slide ? (!m_shown || m_shown->title != slide->title) : m_shown.has_value();
    if (changed) {
        // The slide that was shown fades out under the new one; the first one just appears.
        if (m_shown && slide && isVisible()) {
            m_previous = m_shown;
            m_fade = 0.0;
            m_fadeAnimation.stop();
            m_fadeAnimation.start();
        }
        m_shown = slide ? std::optional<TvHeroSlide>(*slide) : std::nullopt;
    }
    update();
}

void TvHero::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

// The size hints include half of buttonGlow on each side, so the first button is shifted left by
// that half to bring its visible pill to the page margin.
void TvHero::placeButtons()
{
    const int y = height() - heroBottom - buttonHeight;
    const QSize play = m_play->sizeHint();
    const QSize info = m_info->sizeHint();
    m_play->setGeometry(pageMarginX - buttonGlow / 2, y, play.width(), play.height());
    // right() is the last pixel inside the rectangle, hence the + 1. Subtracting buttonGlow
    // removes the two facing margins: with a glow of 20 and a gap of 12, a first button ending at
    // 200 has its pill end at 190, and the second starts at 192 with its pill at 202.
    m_info->setGeometry(m_play->geometry().right() + 1 + buttonGap - buttonGlow, y, info.width(), info.height());
}

void TvHero::paintEvent(QPaintEvent *)
{
    const TvHeroSlide *slide = currentSlide();
    if (!slide)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), tvColour(surface));
    // The old picture stays fully opaque while the new one fades in above it. Fading both would
    // let the plain background show through halfway.
    if (m_previous && m_fade < 1.0)
        paintPicture(p, *m_previous, 1.0);
    paintPicture(p, *slide, m_fade);
    // Shades from the bottom and from the left keep the texts readable on any picture.
    QLinearGradient bottom(0, height(), 0, height() * 0.35);
    // The shade runs upward from the bottom edge and is fully clear at 35 % of the height, which
    // is y = 189 for a height of 540.
    bottom.setColorAt(0, tvColour(page));
    bottom.setColorAt(1, Qt::transparent);
    p.fillRect(rect(), bottom);
    QLinearGradient left(0, 0, width() * 0.6, 0);
    left.setColorAt(0, tvColour(heroShade));
    left.setColorAt(1, Qt::transparent);
    p.fillRect(rect(), left);
    paintTexts(p, *slide);
    if (showsSlideBars())
        paintBars(p);
}

void TvHero::paintPicture(QPainter &p, const TvHeroSlide &slide, qreal opacity)
{
    const QUrl url = slide.image && !slide.image->isEmpty() ? QUrl(*slide.image) : QUrl();
    const QImage image = imageFor(m_images, url, QSize(width(), heroHeight), this);
    p.save();
    p.setOpacity(opacity);
    // Without an image the slide becomes a flat fill at the same opacity, so it still fades in
    // over the picture before it.
    if (image.isNull())
        p.fillRect(rect(), tvColour(surface));
    else
        paintImage(p, rect(), 0, image);
    p.restore();
}

// Lays the texts out upward from the buttons: first the subtitle, if there is one, then the title
// above it. A short title or an absent subtitle therefore leaves its space at the top, not between
// text and buttons.
void TvHero::paintTexts(QPainter &p, const TvHeroSlide &slide)
{
    const QFont titleFont = pixelFont(font(), textHeroTitle, QFont::Bold);
    const QFont subtitleFont = pixelFont(font(), textHeroSubtitle);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    const qreal textWidth = std::min<qreal>(heroTextWidth, width() - 2 * pageMarginX);
    const QStringList lines = wrappedLines(slide.title, titleFont, textWidth, 2);
    const bool hasSubtitle = slide.subtitle && !slide.subtitle->isEmpty();
    qreal y = height() - heroBottom - buttonHeight - tokens::space6;
    if (hasSubtitle) {
        y -= subtitleMetrics.height();
        p.setFont(subtitleFont);
        p.setPen(tvColour(dimText));
        p.drawText(QRectF(pageMarginX, y, textWidth, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   subtitleMetrics.elidedText(*slide.subtitle, Qt::ElideRight, textWidth));
        y -= tokens::space2;
    }
    // Steps up by the whole title block, then the loop draws downward. Two lines of height 50
    // ending at 300 start at 200 and are drawn at 200 and 250.
    y -= lines.size() * titleMetrics.height();
    p.setFont(titleFont);
    p.setPen(tvColour(onPage));
    for (const QString &line : lines) {
        p.drawText(QRectF(pageMarginX, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += titleMetrics.height();
    }
}

void TvHero::paintBars(QPainter &p)
{
    const int count = int(m_slides.size());
    const int current = currentIndex();
    // Each bar's width between its plain and its current size, animated from the last slide to this one.
    const auto widthOf = [&](int i) {
        const qreal was = i == m_barsFrom ? 1.0 : 0.0;
        const qreal is = i == current ? 1.0 : 0.0;
        // With m_bars at 0.25 on the way from slide 0 to slide 1, bar 0 has t = 0.75, bar 1 has
        // 0.25 and the others 0. At 1 only the current slide counts, so an old m_barsFrom no
        // longer matters.
        const qreal t = was + (is - was) * m_bars;
        return slideBarWidth + (slideBarCurrentWidth - slideBarWidth) * t;
    };
    qreal total = (count - 1) * slideBarGap;
    for (int i = 0; i < count; ++i)
        total += widthOf(i);
    // The row is aligned to the right margin, so its total width must be known before the first
    // bar is drawn.
    qreal x = width() - pageMarginX - total;
    const qreal y = height() - heroBottom - buttonHeight / 2.0 - slideBarHeight / 2.0;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const qreal w = widthOf(i);
        // Recovers the blend from the width so that colour and size change together. This needs
        // the two bar widths to differ.
        const qreal t = (w - slideBarWidth) / (slideBarCurrentWidth - slideBarWidth);
        p.setBrush(mixColours(tvColour(slideBar), tvColour(accent), t));
        p.drawRoundedRect(QRectF(x, y, w, slideBarHeight), slideBarHeight / 2.0, slideBarHeight / 2.0);
        x += w + slideBarGap;
    }
}

}  // namespace velmora
