/*
 * Builds the two overlays of a tile and fills them from what the tile passes in; neither knows the
 * player. The tile calls QuadTileChrome::show on every refresh, so show reloads the logo only for
 * a new address and remembers a failed one. QuadTileFailure shortens its message to fit, keeps the
 * full text in the tooltip and hands a click on its button back as retryRequested.
 */
#include "ui/screens/player/quad/quad_tile_parts.h"

#include "ui/widgets/line_icons.h"
#include "ui/theme/family_sheets.h"
#include "ui/theme/quad_tokens.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/image_view.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

namespace {

// An unset property reads as false here, so a label that starts small is not restyled at all.
void setLarge(QWidget *w, bool large)
{
    if (w->property("large").toBool() != large)
        setStyleProperty(w, "large", large);
}

}  // namespace

QuadTileChrome::QuadTileChrome(std::shared_ptr<ImageLoader> images, QWidget *parent)
    : QWidget(parent)
    , m_logo(new ImageView(std::move(images), ImageView::Fit::Contain))
    , m_name(plainLabel())
    , m_group(plainLabel())
    , m_speaker(new QLabel)
{
    setObjectName(QStringLiteral("quadTileChrome"));
    setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(tokens::space2, tokens::space2, tokens::space2, tokens::space2);
    row->setSpacing(tokens::space2);
    // The child widgets are created without a parent and get this one through the layout, which
    // also makes Qt delete them with it.
    row->addWidget(m_logo);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_name->setObjectName(QStringLiteral("quadTileName"));
    // A long name must not widen the tile; the tooltip has it whole.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_group->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_group->setObjectName(QStringLiteral("quadTileGroup"));
    texts->addWidget(m_name);
    texts->addWidget(m_group);
    row->addLayout(texts, 1);
    m_speaker->setObjectName(QStringLiteral("quadTileSpeaker"));
    row->addWidget(m_speaker);
    connect(m_logo, &ImageView::stateChanged, this, [this](ImageView::State state) {
        // Remembered because show runs again at the next refresh and would otherwise bring the
        // failed logo back.
        m_logoFailed = state == ImageView::State::Failed;
        m_logo->setVisible(!m_logoFailed && !m_logo->source().isEmpty());
    });
}

// This overload hides QWidget::show(), so the bar is shown and hidden through setVisible.
void QuadTileChrome::show(const Channel &channel, bool active, bool large)
{
    const int logo = large ? tokens::quadTileLogoLarge : tokens::quadTileLogo;
    m_logo->setFixedSize(logo, logo);
    const QUrl source = channel.logo ? QUrl(*channel.logo) : QUrl();
    if (source != m_logo->source()) {
        // Cleared before setSource, so a failure reported during that call is not overwritten.
        m_logoFailed = false;
        m_logo->setSource(source);
    }
    m_logo->setVisible(!source.isEmpty() && !m_logoFailed);
    m_name->setText(channel.name);
    m_name->setToolTip(channel.name);
    setLarge(m_name, large);
    const QString group = channel.group.value_or(QString());
    m_group->setText(group);
    // The group needs both the large tile and a text, so a channel without a group leaves no empty
    // line.
    m_group->setVisible(large && !group.isEmpty());
    m_soundOn = active;
    const QColor tone = active ? quadSoundColor() : playerForeground();
    m_speaker->setPixmap(playerIcon(active ? LineGlyph::speaker : LineGlyph::muted, tone)
                             .pixmap(tokens::iconSmall, tokens::iconSmall));
    m_speaker->setToolTip(active ? QStringLiteral("Sound on") : QStringLiteral("Muted"));
}

QString QuadTileChrome::nameText() const
{
    return m_name->text();
}

bool QuadTileChrome::isGroupShown() const
{
    // Tells what show decided for the label, even while the bar itself is not on screen.
    return !m_group->isHidden();
}

QuadTileFailure::QuadTileFailure(QWidget *parent)
    : QWidget(parent)
    , m_text(plainLabel())
    , m_retry(new QPushButton(QStringLiteral("Retry")))
{
    setObjectName(QStringLiteral("quadTileFailure"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(tokens::space2);
    // This stretch and the one at the end share the spare height, which keeps icon, text and
    // button in the middle.
    column->addStretch();
    auto *icon = new LineIconLabel(LineGlyph::warning, tokens::iconSize, [](const QWidget *) { return playerForeground(); });
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_text->setObjectName(QStringLiteral("quadTileError"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setMaximumWidth(tokens::quadErrorWidth);
    column->addWidget(m_text, 0, Qt::AlignHCenter);
    m_retry->setObjectName(QStringLiteral("quadTileRetry"));
    m_retry->setIcon(lineIcon(LineGlyph::refresh, playerForeground()));
    connect(m_retry, &QPushButton::clicked, this, &QuadTileFailure::retryRequested);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch();
}

void QuadTileFailure::setMessage(const QString &message)
{
    // At most two lines: the rest of a long message is elided.
    const QFontMetrics metrics = m_text->fontMetrics();
    const int width = tokens::quadErrorWidth;
    // Line breaks and runs of spaces become single spaces, so they cannot use up the two lines.
    QString shown = message.simplified();
    if (metrics.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, shown).height() > 2 * metrics.lineSpacing()) {
        // Each pass measures the text with its ellipsis and cuts a sixteenth: 320 characters lose
        // 20, then 300 lose 18. Below 32 characters it goes one at a time, and the loop ends at
        // the latest with one character left.
        while (shown.size() > 1
               && metrics.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, shown + QStringLiteral("\u2026")).height()
                      > 2 * metrics.lineSpacing())
            shown.chop(std::max<qsizetype>(1, shown.size() / 16));
        shown += QStringLiteral("\u2026");
    }
    m_text->setText(shown);
    m_text->setToolTip(message);
}

QString QuadTileFailure::message() const
{
    // The label may hold a shortened text, so the full message is read from the tooltip.
    return m_text->toolTip();
}

void QuadTileFailure::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Painted on this widget itself, so the icon, text and button, being children, are drawn on
    // top of the shade.
    painter.fillRect(rect(), quadFailureShade());
}

}  // namespace velmora
