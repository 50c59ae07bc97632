/*
 * Lays out the next episode's card and paints its countdown. Data comes in through setView, which
 * keeps the view, passes the seconds to the ring and sets the texts, while button clicks go
 * straight out as the card's signals. The ring has no clock of its own: its number and arc move
 * only when a caller passes new seconds.
 */
#include "ui/screens/player/up_next_card.h"

#include "data/player/skip_windows.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/family_sheets.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

CountdownRing::CountdownRing(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("upNextRing"));
    setFixedSize(tokens::upNextRing, tokens::upNextRing);
}

void CountdownRing::setSeconds(int seconds)
{
    // An unchanged count asks for no repaint, so setView may be called more often than once a
    // second.
    if (seconds == m_seconds)
        return;
    m_seconds = seconds;
    update();
}

double CountdownRing::fill() const
{
    return upNextRingFill(m_seconds);
}

void CountdownRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pen = tokens::upNextRingLine;
    // A pen is centred on its outline, so half its width falls outside the box; without the inset
    // the widget's edge would cut the ring.
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    p.setPen(QPen(playerTrack(), pen));
    p.drawEllipse(box);
    // Drawn over the full track circle: at a fill of 0.25 the span is -1440 sixteenths, a quarter
    // turn clockwise.
    p.setPen(QPen(themeAt(this).accent, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt's angles are sixteenths of a degree, counter-clockwise from three o'clock: this fills clockwise
    // from twelve.
    p.drawArc(box, 90 * 16, -int(fill() * 360 * 16));
    QFont font = p.font();
    font.setPixelSize(tokens::textMinor);
    font.setBold(true);
    p.setFont(font);
    p.setPen(playerForeground());
    p.drawText(rect(), Qt::AlignCenter, QString::number(m_seconds));
}

UpNextCard::UpNextCard(QWidget *parent)
    : QWidget(parent)
    , m_ring(new CountdownRing)
    , m_episode(plainLabel())
    , m_plot(plainLabel())
    , m_dismiss(new QPushButton(QStringLiteral("Dismiss")))
    , m_playNow(new QPushButton(playerIcon(LineGlyph::play, playerForeground()), QStringLiteral("Play now")))
{
    setObjectName(QStringLiteral("upNextCard"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(tokens::upNextCardWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(tokens::space4, tokens::space3, tokens::space4, tokens::space3);
    column->setSpacing(tokens::space2);

    auto *header = new QHBoxLayout;
    auto *title = plainLabel(QStringLiteral("UP NEXT"));
    title->setObjectName(QStringLiteral("upNextTitle"));
    header->addWidget(title);
    header->addStretch();
    header->addWidget(m_ring);
    // Only now do the title and the ring get the card as parent: header belongs to no widget until
    // column takes it in.
    column->addLayout(header);

    m_episode->setObjectName(QStringLiteral("upNextEpisode"));
    setTextRole(m_episode, TextRole::Strong);
    m_plot->setObjectName(QStringLiteral("upNextPlot"));
    setTextRole(m_plot, TextRole::Secondary);
    for (QLabel *label : {m_episode, m_plot}) {
        label->setWordWrap(true);
        // Two lines at most: the card keeps its size whatever the text.
        label->setMaximumHeight(2 * label->fontMetrics().lineSpacing());
        column->addWidget(label);
    }

    auto *buttons = new QHBoxLayout;
    m_dismiss->setObjectName(QStringLiteral("upNextDismiss"));
    m_playNow->setObjectName(QStringLiteral("upNextPlay"));
    buttons->addStretch();
    buttons->addWidget(m_dismiss);
    buttons->addWidget(m_playNow);
    column->addLayout(buttons);
    connect(m_dismiss, &QPushButton::clicked, this, &UpNextCard::dismissPressed);
    connect(m_playNow, &QPushButton::clicked, this, &UpNextCard::playNowPressed);
}

void UpNextCard::setView(const UpNextView &view)
{
    m_view = view;
    // A hidden ring still takes the seconds below, so its count is right when it shows again.
    m_ring->setVisible(view.showRing);
    m_ring->setSeconds(view.seconds);
    m_episode->setText(view.episodeLine);
    // The label shows two lines at most, so the tooltip keeps a longer text readable in full.
    m_episode->setToolTip(view.episodeLine);
    m_plot->setText(view.plot);
    m_plot->setVisible(!view.plot.isEmpty());
}

}  // namespace velmora
