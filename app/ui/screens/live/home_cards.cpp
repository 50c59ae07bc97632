/*
 * Paints channel cards by hand and sets them out in titled strips that scroll sideways.
 * HomeRows::setRows discards the old strips and builds new ones through addRow, which skips empty
 * groups. A card reports a click or a key press with tapped, and addRow has tied that signal to
 * the play callback with the card's channel.
 */
#include "ui/screens/live/home_cards.h"

#include "ui/models/delegate_painting.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

namespace velmora {

using namespace tokens;

HomeCardView::HomeCardView(HomeCard card, ImageSource *images, QWidget *parent)
    : QWidget(parent)
    , m_card(std::move(card))
    , m_images(images)
{
    setObjectName(QStringLiteral("homeCard"));
    // The card is space2 lower than the strip that holds it, which leaves a gap below it, since
    // addRow aligns cards to the top.
    setFixedSize(channelCardWidth, channelCardStrip - space2);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the card when the pointer enters or leaves; paintEvent relies on that for
    // its underMouse colour.
    setAttribute(Qt::WA_Hover);
    setToolTip(m_card.channel.name);
}

void HomeCardView::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = windowThemeOf(this);
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pulled in by one pixel on each side so the smoothed edge is not cut off at the widget's
    // border.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(box, radiusCard, radiusCard);
    painter.fillPath(path, underMouse() ? colors.subtleSurface : theme.scheme.surfaceContainer);

    const QRectF logo(space3, space3, tokens::channelLogo, tokens::channelLogo);
    paintLogo(painter, m_images, m_card.channel.logo ? QUrl(*m_card.channel.logo) : QUrl(), logo, this);

    QFont nameFont = font();
    nameFont.setPixelSize(textLabel);
    nameFont.setWeight(QFont::DemiBold);
    const QFontMetrics nameMetrics(nameFont);
    const int textLeft = int(logo.right()) + space2;
    // What is left between the logo and the right margin. With a card 200 wide, text starting at
    // 60 and a margin of 12, it is 128, and longer names end in an ellipsis.
    const int textWidth = width() - textLeft - space3;
    painter.setFont(nameFont);
    painter.setPen(colors.primaryText);
    painter.drawText(QRect(textLeft, space3, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_card.channel.name, Qt::ElideRight, textWidth));
    // The name's place does not depend on the subtitle, so a card without one has a blank line
    // there and names stay level across the strip.
    if (!m_card.subtitle.isEmpty()) {
        QFont subFont = font();
        subFont.setPixelSize(textMinor);
        const QFontMetrics subMetrics(subFont);
        painter.setFont(subFont);
        painter.setPen(m_card.accentSubtitle ? theme.accent : colors.tertiaryText);
        painter.drawText(QRect(textLeft, space3 + nameMetrics.height(), textWidth, subMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, subMetrics.elidedText(m_card.subtitle, Qt::ElideRight, textWidth));
    }
    // No progress value means no track at all, while 0 draws an empty one. The value is a fraction
    // from 0 to 1 and is not clamped here: 0.25 on a track 160 wide fills 40, and more than 1
    // would run past the end.
    if (m_card.progress) {
        const QRectF track(space3, height() - space3 - progressLine, width() - 2 * space3, progressLine);
        painter.fillRect(track, colors.subtleSurface);
        painter.fillRect(QRectF(track.topLeft(), QSizeF(track.width() * *m_card.progress, progressLine)), theme.accent);
    }
    // Drawn last so that nothing covers the ring.
    if (hasFocus())
        paintFocusRing(painter, theme, box, radiusCard, 1.0);
}

// Qt sends the release to the widget that took the press even if the pointer has left it, hence
// the test of the position: dragging off the card before letting go cancels the click.
void HomeCardView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void HomeCardView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT tapped();
        return;
    }
    // Other keys go to the base class, which ignores them so that a parent can handle them.
    QWidget::keyPressEvent(event);
}

HomeRows::HomeRows(ImageSource *images, std::function<void(const Channel &)> play, QWidget *parent)
    : QWidget(parent)
    , m_images(images)
    , m_play(std::move(play))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("homeRows"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(space1);
}

// Rebuilds from scratch, so pointers obtained from cards() are dangling after this call.
void HomeRows::setRows(const HomeRowsData &rows)
{
    // takeAt hands over the layout item, which does not own its widget, so both are deleted.
    // Deleting at once rather than later also keeps old cards out of what cards() finds.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_titles.clear();
    setVisible(!rows.isEmpty());
    if (rows.isEmpty())
        return;
    addRow(QStringLiteral("Continue watching"), QStringLiteral("↻"), rows.resume);
    addRow(QStringLiteral("On now"), QStringLiteral("●"), rows.onNow);
    addRow(QStringLiteral("Recently watched"), QStringLiteral("◷"), rows.recent);
    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("liveDivider"));
    divider->setFrameShape(QFrame::HLine);
    m_layout->addWidget(divider);
}

void HomeRows::addRow(const QString &title, const QString &icon, const QList<HomeCard> &cards)
{
    if (cards.isEmpty())
        return;
    // Kept as given, while the label below shows it in capitals: "On now" here, "ON NOW" on the
    // page. Groups without cards are not listed.
    m_titles << title;
    auto *row = new QWidget(this);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(space4, space2, space4, 0);
    column->setSpacing(space1);
    auto *header = new QHBoxLayout;
    auto *glyph = new QLabel(icon, row);
    glyph->setObjectName(QStringLiteral("homeRowIcon"));
    auto *label = new QLabel(title.toUpper(), row);
    label->setObjectName(QStringLiteral("homeRowTitle"));
    header->addWidget(glyph);
    header->addWidget(label);
    header->addStretch();
    column->addLayout(header);

    auto *scroll = new QScrollArea(row);
    scroll->setObjectName(QStringLiteral("homeRowStrip"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFixedHeight(channelCardStrip);
    auto *strip = new QWidget(scroll);
    strip->setObjectName(QStringLiteral("homeRowCards"));
    auto *cardsLayout = new QHBoxLayout(strip);
    cardsLayout->setContentsMargins(0, 0, 0, 0);
    cardsLayout->setSpacing(space2);
    for (const HomeCard &card : cards) {
        auto *view = new HomeCardView(card, m_images, strip);
        // The channel is copied into the handler because the card reference points into the
        // caller's list, which may be gone when the user clicks.
        connect(view, &HomeCardView::tapped, this, [this, channel = card.channel] {
            if (m_play)
                m_play(channel);
        });
        cardsLayout->addWidget(view, 0, Qt::AlignTop);
    }
    // Takes up spare width, so a few cards stay together at the left.
    cardsLayout->addStretch();
    scroll->setWidget(strip);
    // The strip fills the viewport when the cards are few. When the fixed-width cards need more
    // room, their layout's minimum makes the strip wider than the viewport and the horizontal
    // scroll bar appears.
    scroll->setWidgetResizable(true);
    column->addWidget(scroll);
    m_layout->addWidget(row);
}

QStringList HomeRows::rowTitles() const
{
    return m_titles;
}

QList<HomeCardView *> HomeRows::cards() const
{
    // The search is recursive, which is needed because the cards sit several levels down, inside
    // the scroll areas of the rows.
    return findChildren<HomeCardView *>();
}

}  // namespace velmora
