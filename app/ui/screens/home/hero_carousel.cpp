/*
 * Shows one slide at a time with backdrop, texts, buttons, progress and dots, and moves on by
 * timer or by a tap on a dot. A change of slide goes through setIndex(), which starts the fade and
 * the dot animation, and then present(), which fills the labels and looks up the backdrop. The
 * animations only ask for repaints; paintEvent() and dotRect() read their current values to blend
 * images and size dots. m_index may lie outside the list, so shownSlide() is used wherever a slide
 * is read.
 */
#include "ui/screens/home/hero_carousel.h"

#include "data/tmdb/tmdb_repo.h"
#include "ui/models/delegate_painting.h"
#include "ui/models/image_source.h"
#include "ui/screens/home/hub_navigation.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/hub_look.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

using namespace hub_look;
using namespace tokens;

namespace {

QLabel *heroTextLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Measures with the label's own font, so the result fits that label's style.
QString heroElided(const QLabel *label, const QString &text, int width)
{
    return label->fontMetrics().elidedText(text, Qt::ElideRight, width);
}

}  // namespace

HeroCarousel::HeroCarousel(ProviderContainer &container, ImageSource *images, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_images(images)
    , m_text(new QWidget(this))
    , m_badge(heroTextLabel("heroBadge", m_text))
    , m_title(heroTextLabel("heroTitle", m_text))
    , m_meta(heroTextLabel("heroMeta", m_text))
    , m_play(new QPushButton(m_text))
    , m_details(new QPushButton(QStringLiteral("Details"), m_text))
    , m_remaining(heroTextLabel("heroRemaining", m_text))
{
    setObjectName(QStringLiteral("heroCarousel"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(m_text);
    column->setContentsMargins(heroPadding, heroPadding, heroPadding, heroPadding + space2);
    column->setSpacing(space1);
    column->addStretch();
    for (QLabel *label : {m_badge, m_title, m_meta})
        column->addWidget(label);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, space2, 0, 0);
    row->setSpacing(space2);
    m_play->setObjectName(QStringLiteral("heroPlay"));
    m_play->setIcon(lineIcon(LineGlyph::play, Qt::white));
    m_details->setObjectName(QStringLiteral("heroDetails"));
    m_details->setIcon(lineIcon(LineGlyph::info, Qt::white));
    for (QPushButton *button : {m_play, m_details}) {
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
    }
    row->addStretch();
    row->addWidget(m_remaining);
    column->addLayout(row);
    // The slide is looked up at the time of the click, so the buttons act on the slide then shown
    // and need no new connection when it changes.
    connect(m_play, &QPushButton::clicked, this, [this] {
        if (!m_slides.isEmpty())
            openHubTarget(this, m_slides[shownSlide()].play);
    });
    connect(m_details, &QPushButton::clicked, this, [this] {
        if (!m_slides.isEmpty())
            openHubTarget(this, m_slides[shownSlide()].details);
    });

    m_timer.setInterval(heroRotationMs);
    connect(&m_timer, &QTimer::timeout, this, &HeroCarousel::advance);
    // Both animations run evenly from 0 to 1; the curves of the fade are applied while painting.
    m_fade.setDuration(heroFadeMs);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_dots.setDuration(heroDotMs);
    m_dots.setStartValue(0.0);
    m_dots.setEndValue(1.0);
    connect(&m_dots, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Stays hidden until setSlides() brings at least one slide.
    hide();
}

int HeroCarousel::heightForWidth(int width) const
{
    return int(width / heroAspect);
}

// The lower bound gives a usable height even before the first layout, when the width may still be
// tiny.
QSize HeroCarousel::sizeHint() const
{
    const int width = std::max(this->width(), hubMaxWidth / 2);
    return QSize(width, heightForWidth(width));
}

// Brings m_index into the list, which may have become shorter since it was set: 4 with 3 slides
// gives 1. The second step keeps a negative index in range, as -1 gives 2. An empty list gives 0,
// which is no valid slide, so callers test for that first.
int HeroCarousel::shownSlide() const
{
    const int n = int(m_slides.size());
    return n == 0 ? 0 : ((m_index % n) + n) % n;
}

// The index is kept, so new data for the same slides does not jump back to the first, and no fade
// is started.
void HeroCarousel::setSlides(QList<HeroEntry> slides)
{
    m_slides = std::move(slides);
    ensureTimer(m_slides.size());
    setVisible(!m_slides.isEmpty());
    present();
}

// A running timer is left alone, because restarting it on each new list would put off the next
// turn again and again. One slide needs no rotation.
void HeroCarousel::ensureTimer(qsizetype slides)
{
    if (slides <= 1)
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

// While hidden the carousel keeps its slide. From the last slide it wraps, as (2 + 1) % 3 = 0.
void HeroCarousel::advance()
{
    if (m_slides.isEmpty() || !isVisible())
        return;
    setIndex((m_index + 1) % int(m_slides.size()));
}

void HeroCarousel::showSlide(int n)
{
    if (n >= 0 && n < m_slides.size())
        setIndex(n);
}

// Remembers what is being left before going on: the image last painted for the fade and the old
// index for the dots. The same index returns early, so a tap on the current dot does not restart
// the animations.
void HeroCarousel::setIndex(int index)
{
    if (index == m_index)
        return;
    m_outgoing = m_lastPainted;
    m_previousIndex = m_index;
    m_index = index;
    // Stopped first, so that a change in the middle of a fade starts again from 0.
    m_fade.stop();
    m_fade.start();
    m_dots.stop();
    m_dots.start();
    present();
}

// Runs again on each resize, because the elided texts depend on the width. The tooltip keeps the
// whole title when the label has to cut it.
void HeroCarousel::present()
{
    if (m_slides.isEmpty())
        return;
    const HeroEntry &entry = m_slides[shownSlide()];
    const int width = std::max(heroTextWidth, this->width() / 2);
    m_badge->setText(entry.badge);
    m_title->setText(heroElided(m_title, entry.title, width));
    m_title->setToolTip(entry.title);
    m_meta->setText(heroElided(m_meta, entry.meta, width));
    m_meta->setVisible(!entry.meta.isEmpty());
    m_play->setText(offersResume(entry.progress) ? QStringLiteral("Resume") : QStringLiteral("Play"));
    m_remaining->setText(entry.remaining.value_or(QString()));
    m_remaining->setVisible(entry.remaining.has_value());
    lookUpBackdrop(entry);
    update();
}

// Shows the slide's own image at once and replaces it when the lookup finds a backdrop. Without a
// result, or with an empty address, the slide's image comes back. The image is captured by value,
// since the slides may be replaced before the answer arrives.
void HeroCarousel::lookUpBackdrop(const HeroEntry &entry)
{
    const std::optional<QString> image = entry.image;
    m_backdrop = image && !image->isEmpty() ? QUrl(*image) : QUrl();
    // Series slides are looked up as films too: TMDB's film search finds the backdrops the hub shows.
    m_watch.follow(tmdbLookupProvider, TmdbQuery{backdropTitle(entry.title), std::nullopt, TmdbKind::movie},
                   [this, image](const AsyncValue<std::optional<TmdbResult>> &found) {
                       const std::optional<TmdbResult> *result = found.valueOrNull();
                       const std::optional<QString> backdrop =
                           result && *result ? (*result)->backdropUrl() : std::nullopt;
                       if (backdrop && !backdrop->isEmpty())
                           m_backdrop = QUrl(*backdrop);
                       else
                           m_backdrop = image && !image->isEmpty() ? QUrl(*image) : QUrl();
                       update();
                   });
}

// Gives a null image when there is no address or no image source; paintEvent() then leaves the
// backdrop out.
QImage HeroCarousel::currentBackdrop()
{
    if (m_backdrop.isEmpty() || !m_images)
        return {};
    return imageFor(m_images, m_backdrop, size(), this);
}

void HeroCarousel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_text->setGeometry(rect());
    present();
}

// Paints from back to front within a rounded clip: surface colour, outgoing image, current image,
// shades, progress and dots. The labels and buttons are child widgets and so appear above all of
// it.
void HeroCarousel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radiusCard, radiusCard);
    painter.setClipPath(shape);
    painter.fillRect(rect(), AppColors::of(this).subtleSurface);
    const QImage current = currentBackdrop();
    const qreal t = m_fade.state() == QAbstractAnimation::Running ? m_fade.currentValue().toReal() : 1.0;
    // Halfway, at t = 0.5, the outgoing image has opacity 1 - 0.125 = 0.875 and the current one 1
    // - 0.125 = 0.875 as well, so the surface hardly shows through between them.
    if (t < 1.0 && !m_outgoing.isNull()) {
        painter.setOpacity(1.0 - QEasingCurve(QEasingCurve::InCubic).valueForProgress(t));
        paintImage(painter, QRectF(rect()), 0, m_outgoing);
    }
    if (!current.isNull()) {
        painter.setOpacity(QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t));
        paintImage(painter, QRectF(rect()), 0, current);
        // Kept only when there was something to paint, so the next fade can still start from the
        // last real image when a slide has none loaded yet.
        m_lastPainted = current;
    }
    // The shades and bars must not fade along with the images.
    painter.setOpacity(1.0);
    paintShades(painter);
    paintProgress(painter);
    paintDots(painter);
}

// Darkens the lower and the left part, each fading to transparent.
void HeroCarousel::paintShades(QPainter &painter) const
{
    const QColor dark = QColor::fromRgba(heroShade);
    QLinearGradient bottom(0, height() * heroShadeTop, 0, height());
    bottom.setColorAt(0, Qt::transparent);
    bottom.setColorAt(1, dark);
    painter.fillRect(rect(), bottom);
    QLinearGradient left(0, 0, width() * heroShadeRight, 0);
    left.setColorAt(0, dark);
    left.setColorAt(1, Qt::transparent);
    painter.fillRect(rect(), left);
}

void HeroCarousel::paintProgress(QPainter &painter) const
{
    if (m_slides.isEmpty())
        return;
    const double progress = m_slides[shownSlide()].progress;
    if (progress <= 0)
        return;
    const QRectF track(heroPadding, height() - heroPadding, heroTextWidth / 2.0, thinBar);
    painter.fillRect(track, QColor::fromRgba(heroBarTrack));
    // A progress of 0.25 fills the first quarter of the track.
    painter.fillRect(QRectF(track.topLeft(), QSizeF(track.width() * progress, track.height())), activeTheme().accent);
}

// Works from the right edge towards dot n, since the width of each dot to its right moves it.
// During the animation the dot being left shrinks as the new one grows: at t = 0.5 both are
// halfway between narrow and wide. An n past the last slide gives an empty rectangle.
QRectF HeroCarousel::dotRect(int n) const
{
    const qreal t = m_dots.state() == QAbstractAnimation::Running ? m_dots.currentValue().toReal() : 1.0;
    const auto widthOf = [&](int i) {
        const qreal now = i == shownSlide() ? heroDotWide : heroDotNarrow;
        // The lower bound of 1 avoids a remainder by zero when there are no slides.
        const qreal before = i == m_previousIndex % int(std::max<qsizetype>(1, m_slides.size())) ? heroDotWide : heroDotNarrow;
        return before + (now - before) * t;
    };
    qreal right = width() - heroPadding;
    for (int i = int(m_slides.size()) - 1; i >= n; --i) {
        const qreal w = widthOf(i);
        if (i == n)
            return QRectF(right - w, height() - heroPadding, w, heroDotHeight);
        right -= w + heroDotGap;
    }
    return {};
}

// Painting and hit testing both use dotRect(), so a tap meets the dot where it is drawn, even
// while it changes width.
void HeroCarousel::paintDots(QPainter &painter) const
{
    if (m_slides.size() < 2)
        return;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < m_slides.size(); ++i) {
        painter.setBrush(i == shownSlide() ? QColor::fromRgba(kAccentColor) : QColor::fromRgba(heroDotIdle));
        painter.drawRoundedRect(dotRect(i), heroDotHeight / 2.0, heroDotHeight / 2.0);
    }
}

void HeroCarousel::mousePressEvent(QMouseEvent *event)
{
    // Taken here, also over the text, so the release of a tap comes back to the slide.
    event->accept();
}

void HeroCarousel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_slides.isEmpty())
        return QWidget::mouseReleaseEvent(event);
    if (m_slides.size() > 1) {
        for (int i = 0; i < m_slides.size(); ++i) {
            // The dots are small, so the area that takes a tap is widened by space1 at the sides
            // and space2 above and below. They are tested before the slide itself, which would
            // otherwise open.
            if (dotRect(i).adjusted(-space1, -space2, space1, space2).contains(event->position())) {
                showSlide(i);
                return;
            }
        }
    }
    // A left release anywhere else opens the same target as the Details button.
    openHubTarget(this, m_slides[shownSlide()].details);
}

}  // namespace velmora
