/*
 * Builds the panel once for a fixed channel, then fills its changing parts from a LiveInfoView.
 * Each setView() call is a complete replacement: it sets or hides the programme, next line, badge
 * and button states, so nothing from the previous view stays on show. The constructor ends with an
 * empty view, which gives the labels their first content. Presses leave as signals and change
 * nothing here; a new favourite state, for instance, shows only when the owner passes it back
 * through setView().
 */
#include "ui/screens/player/live_info_panel.h"

#include "data/player/live_tv.h"
#include "ui/screens/live/home_rows.h"
#include "ui/screens/player/player_channel_logo.h"
#include "ui/theme/text_role.h"
#include "ui/widgets/button_text.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The glyph goes into the visible text only. The accessible name is the bare label, so a screen
// reader says "Channels" and not the symbol in front of it.
QToolButton *action(const QString &label, const QString &glyph, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("liveInfoAction"));
    button->setText(buttonText(glyph + QStringLiteral("  ") + label));
    button->setAccessibleName(label);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// Trims first, so a group of nothing but spaces counts as missing and gives the fallback.
QString groupOr(const Channel &channel, const QString &fallback)
{
    const QString group = channel.group.value_or(QString()).trimmed();
    return group.isEmpty() ? fallback : group;
}

}  // namespace

LiveInfoPanel::LiveInfoPanel(const Channel &channel, std::shared_ptr<ImageLoader> images, QWidget *parent)
    : QWidget(parent)
    , m_channel(channel)
    , m_now(plainLabel())
    , m_times(plainLabel())
    , m_progress(new QProgressBar)
    , m_desc(plainLabel())
    , m_next(plainLabel())
    , m_favorite(action(QStringLiteral("Favorite"), QStringLiteral("\u2606"), this))
    , m_last(action(QStringLiteral("Last Channel"), QStringLiteral("\u21C4"), this))
{
    setObjectName(QStringLiteral("liveInfoLayer"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare height and pushes the panel to the bottom edge of this widget.
    outer->addStretch();
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("liveInfoPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(panel);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(tokens::space6, tokens::space4, tokens::space6, tokens::space4);
    column->setSpacing(tokens::space2);

    auto *head = new QHBoxLayout;
    head->setSpacing(tokens::space3);
    head->addWidget(new PlayerChannelLogo(channel, std::move(images), tokens::sheetLogo, panel), 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    QLabel *name = plainLabel(channel.name);
    name->setObjectName(QStringLiteral("liveInfoName"));
    setTextRole(name, TextRole::Title);
    nameRow->addWidget(name);
    m_badge = plainLabel(QStringLiteral("LIVE"));
    m_badge->setObjectName(QStringLiteral("zapBannerLive"));
    // Gives the property a real value from the start, for setView() to compare with before it
    // restyles the badge.
    m_badge->setProperty("behind", false);
    nameRow->addWidget(m_badge);
    nameRow->addStretch();
    titles->addLayout(nameRow);
    QLabel *group = plainLabel(groupOr(channel, QStringLiteral("Live TV")));
    group->setObjectName(QStringLiteral("liveInfoDim"));
    titles->addWidget(group);
    head->addLayout(titles, 1);
    auto *close = new QToolButton(panel);
    close->setObjectName(QStringLiteral("liveInfoClose"));
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &LiveInfoPanel::closePressed);
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);

    auto *nowRow = new QHBoxLayout;
    m_now->setObjectName(QStringLiteral("liveInfoNow"));
    setTextRole(m_now, TextRole::Strong);
    nowRow->addWidget(m_now, 1);
    m_times->setObjectName(QStringLiteral("liveInfoDim"));
    nowRow->addWidget(m_times);
    column->addLayout(nowRow);
    m_progress->setObjectName(QStringLiteral("liveInfoProgress"));
    m_progress->setTextVisible(false);
    column->addWidget(m_progress);
    m_desc->setObjectName(QStringLiteral("liveInfoDim"));
    m_desc->setWordWrap(true);
    column->addWidget(m_desc);
    m_next->setObjectName(QStringLiteral("liveInfoDim"));
    column->addWidget(m_next);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(tokens::space2 + 2);
    QToolButton *channels = action(QStringLiteral("Channels"), QStringLiteral("\u2630"), panel);
    QToolButton *quad = action(QStringLiteral("Quad View"), QStringLiteral("\u229E"), panel);
    QToolButton *tracks = action(QStringLiteral("Audio & Subtitles"), QStringLiteral("\u2261"), panel);
    // The favourite and last-channel buttons were created with this widget as parent, as the panel
    // did not exist yet. Joining the panel's layout makes them its children like the other three.
    for (QToolButton *button : {m_favorite, channels, m_last, quad, tracks})
        actions->addWidget(button);
    actions->addStretch();
    column->addLayout(actions);
    m_favorite->setAccessibleDescription(QStringLiteral("Live info first action"));
    connect(m_favorite, &QToolButton::clicked, this, &LiveInfoPanel::favoritePressed);
    connect(channels, &QToolButton::clicked, this, &LiveInfoPanel::channelsPressed);
    connect(m_last, &QToolButton::clicked, this, &LiveInfoPanel::lastChannelPressed);
    connect(quad, &QToolButton::clicked, this, &LiveInfoPanel::quadPressed);
    connect(tracks, &QToolButton::clicked, this, &LiveInfoPanel::tracksPressed);
    // Has to come last, because setView() writes to the badge and the other widgets made above.
    // With the empty view the programme line shows the group or "No guide data", and Last Channel
    // is disabled.
    setView({});
}

void LiveInfoPanel::setView(const LiveInfoView &view)
{
    m_badge->setText(view.behindLive ? QStringLiteral("GO LIVE") : QStringLiteral("LIVE"));
    // Restyles only on a change, so repeated updates with the same state leave the badge's style
    // alone.
    if (m_badge->property("behind").toBool() != view.behindLive)
        setStyleProperty(m_badge, "behind", view.behindLive);
    if (view.now) {
        m_now->setText(view.now->title);
        m_times->setText(timeRangeText(view.now->start, view.now->stop));
        m_times->show();
        // Taken at the moment of the call. No timer runs here, so the bar moves only when the
        // owner calls setView() again.
        const std::optional<double> progress =
            programmeProgress(view.now->start, view.now->stop, QDateTime::currentDateTime());
        // The fraction is scaled to thousandths and cut to a whole number: 0.4375 becomes 437 of
        // 1000. Without a progress value the range is 0 to 0, which makes QProgressBar show its
        // busy animation.
        m_progress->setRange(0, progress ? 1000 : 0);
        m_progress->setValue(progress ? int(*progress * 1000) : 0);
        m_progress->show();
        const QString desc = view.now->desc.value_or(QString()).trimmed();
        m_desc->setText(desc);
        // A missing or blank description hides its label, so it leaves no empty line in the
        // column.
        m_desc->setVisible(!desc.isEmpty());
    } else {
        // With no programme on air the group stands in for the title, and the rows that would
        // describe a programme are hidden.
        m_now->setText(groupOr(m_channel, QStringLiteral("No guide data")));
        m_times->hide();
        m_progress->hide();
        m_desc->hide();
    }
    m_next->setText(view.next ? QStringLiteral("Next ") + clockText(view.next->start) + QStringLiteral("  ") + view.next->title
                              : QStringLiteral("Next programme unavailable"));
    m_favorite->setText(view.favourite ? QStringLiteral("\u2605  Favorited") : QStringLiteral("\u2606  Favorite"));
    m_favorite->setProperty("selected", view.favourite);
    // Set apart from the text, which holds the star, so that the spoken name follows the state
    // without it.
    m_favorite->setAccessibleName(view.favourite ? QStringLiteral("Favorited") : QStringLiteral("Favorite"));
    m_last->setEnabled(view.hasLastChannel);
}

QString LiveInfoPanel::nowText() const
{
    return m_now->text();
}

// The label keeps its old text while hidden, so hidden counts as no times. isHidden() looks at the
// label's own flag, so the answer is right even when the panel itself is not on screen.
QString LiveInfoPanel::timesText() const
{
    return m_times->isHidden() ? QString() : m_times->text();
}

QString LiveInfoPanel::nextText() const
{
    return m_next->text();
}

// A maximum of 0 is what setView() sets when a programme has no progress value.
bool LiveInfoPanel::progressIndeterminate() const
{
    return m_progress->maximum() == 0;
}

}  // namespace velmora
