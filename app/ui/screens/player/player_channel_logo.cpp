/*
 * Shows a channel's logo in a fixed square, or a television glyph when there is none to show. The
 * two are pages of one stacked layout, and the switch goes one way, from logo to glyph on failure.
 */
#include "ui/screens/player/player_channel_logo.h"

#include "ui/theme/family_sheets.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/image_view.h"
#include "ui/widgets/line_icons.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmora {

PlayerChannelLogo::PlayerChannelLogo(const Channel &channel, std::shared_ptr<ImageLoader> images, int side,
                                     QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_glyph(new QWidget(this))
{
    setFixedSize(side, side);
    m_glyph->setObjectName(QStringLiteral("playerChannelGlyph"));
    m_glyph->setAttribute(Qt::WA_StyledBackground);
    auto *centre = new QVBoxLayout(m_glyph);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(new LineIconLabel(LineGlyph::television, tokens::iconSize,
                                        [](const QWidget *) { return playerForeground(); }, m_glyph),
                      0, Qt::AlignCenter);
    const QString logo = channel.logo.value_or(QString()).trimmed();
    // Here m_image is not created, so source() and showsLogo() test it first.
    if (logo.isEmpty() || !images) {
        m_stack->addWidget(m_glyph);
        return;
    }
    // The view loads only while it is the page shown; the glyph takes its place when the logo fails.
    m_image = new ImageView(std::move(images), ImageView::Fit::Contain, this);
    // Added first, so the image is the current page from the start.
    m_stack->addWidget(m_image);
    m_stack->addWidget(m_glyph);
    connect(m_image, &ImageView::stateChanged, this, [this](ImageView::State state) {
        if (state == ImageView::State::Failed)
            m_stack->setCurrentWidget(m_glyph);
    });
    m_image->setSource(QUrl(logo));
    // Also covers a failure already set by the time setSource() returns.
    if (m_image->state() == ImageView::State::Failed)
        m_stack->setCurrentWidget(m_glyph);
}

QUrl PlayerChannelLogo::source() const
{
    return m_image ? m_image->source() : QUrl();
}

// True only once the image has loaded. While it is still loading, this and showsGlyph() are both
// false.
bool PlayerChannelLogo::showsLogo() const
{
    return m_image && m_image->state() == ImageView::State::Loaded && m_stack->currentWidget() == m_image;
}

bool PlayerChannelLogo::showsGlyph() const
{
    return m_stack->currentWidget() == m_glyph;
}

}  // namespace velmora
