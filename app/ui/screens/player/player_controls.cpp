#include "ui/screens/player/player_controls.h"

#include "data/player/player_control_rules.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/family_sheets.h"
#include "ui/theme/text_role.h"
#include "ui/widgets/plain_label.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The bars take the clicks that land on them, so only the open middle of the page reaches the video's
// tap detector.
class Bar : public QWidget
{
public:
    explicit Bar(const QString &objectName)
    {
        setObjectName(objectName);
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    void mousePressEvent(QMouseEvent *) override {}
    void mouseReleaseEvent(QMouseEvent *) override {}
    void mouseDoubleClickEvent(QMouseEvent *) override {}
};

}  // namespace

PlayerControls::PlayerControls(const QString &title, bool live, QWidget *parent)
    : QWidget(parent)
    , m_live(live)
    , m_fade(new QPropertyAnimation(this))
{
    setObjectName(QStringLiteral("playerControls"));
    m_fade->setPropertyName("opacity");
    m_fade->setDuration(kFadeMs);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    // The effect exists only while fading: at rest the bars paint directly over the video.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (!m_shown)
            hide();
        setGraphicsEffect(nullptr);
        m_opacity = nullptr;
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar(title));
    column->addStretch();
    column->addWidget(buildBottomBar());
}

QToolButton *PlayerControls::iconButton(const QString &objectName, const QString &tooltip, LineGlyph glyph)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setProperty("playerIcon", true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(playerIcon(glyph, playerForeground()));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoRaise(true);
    m_focusables.append(button);
    return button;
}

QLayout *PlayerControls::buildTitles(const QString &title)
{
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = plainLabel(title);
    m_title->setObjectName(QStringLiteral("playerTitle"));
    setTextRole(m_title, TextRole::Heading);
    m_title->setMinimumWidth(0);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_nowTitle = plainLabel();
    m_nowTitle->setObjectName(QStringLiteral("playerNowTitle"));
    m_nowTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_nowTitle->hide();
    titles->addWidget(m_title);
    titles->addWidget(m_nowTitle);
    return titles;
}

void PlayerControls::addLiveItems(QHBoxLayout *row)
{
    m_badge = new QPushButton(QStringLiteral("LIVE"));
    m_badge->setObjectName(QStringLiteral("playerLiveBadge"));
    m_badge->setProperty("behind", false);
    m_badge->setFocusPolicy(Qt::StrongFocus);
    m_focusables.append(m_badge);
    connect(m_badge, &QPushButton::clicked, this, [this] {
        if (m_badge->property("behind").toBool())
            Q_EMIT goLivePressed();
    });
    row->addWidget(m_badge);
    QToolButton *channels = iconButton(QStringLiteral("playerChannels"), QStringLiteral("Channels"), LineGlyph::list);
    connect(channels, &QToolButton::clicked, this, &PlayerControls::liveGuidePressed);
    row->addWidget(channels);
}

QWidget *PlayerControls::buildTopBar(const QString &title)
{
    auto *bar = new Bar(QStringLiteral("playerTopBar"));
    auto *row = new QHBoxLayout(bar);

    QToolButton *back = iconButton(QStringLiteral("playerBack"), QString(), LineGlyph::back);
    back->setAccessibleName(QStringLiteral("Back"));
    connect(back, &QToolButton::clicked, this, &PlayerControls::backPressed);
    row->addWidget(back);
    row->addLayout(buildTitles(title), 1);
    if (m_live)
        addLiveItems(row);

    m_lastChannel = iconButton(QStringLiteral("playerLastChannel"), QString(), LineGlyph::swap);
    m_lastChannel->hide();
    connect(m_lastChannel, &QToolButton::clicked, this, &PlayerControls::lastChannelPressed);
    row->addWidget(m_lastChannel);

    m_chapters = iconButton(QStringLiteral("playerChapters"), QStringLiteral("Chapters"),
                            LineGlyph::chapters);
    m_chapters->hide();
    connect(m_chapters, &QToolButton::clicked, this, &PlayerControls::chaptersPressed);
    row->addWidget(m_chapters);

    QToolButton *tracks = iconButton(QStringLiteral("playerTracks"), QStringLiteral("Audio & subtitles"),
                                     LineGlyph::subtitles);
    connect(tracks, &QToolButton::clicked, this, &PlayerControls::tracksPressed);
    row->addWidget(tracks);

    m_pip = iconButton(QStringLiteral("playerPip"), QStringLiteral("Picture-in-Picture"), LineGlyph::pip);
    m_pip->setCheckable(true);
    m_pip->hide();
    connect(m_pip, &QToolButton::clicked, this, &PlayerControls::pipPressed);
    row->addWidget(m_pip);

    // No sound-output picker: nothing on this platform answers one.

    m_sleep = iconButton(QStringLiteral("playerSleep"), sleepTooltip(std::nullopt), LineGlyph::moon);
    m_sleep->setCheckable(true);
    connect(m_sleep, &QToolButton::clicked, this, &PlayerControls::sleepPressed);
    row->addWidget(m_sleep);

    m_subtitleSearch = iconButton(QStringLiteral("playerOpenSubtitles"), QStringLiteral("Search OpenSubtitles"),
                                  LineGlyph::search);
    connect(m_subtitleSearch, &QToolButton::clicked, this, &PlayerControls::openSubtitlesPressed);
    row->addWidget(m_subtitleSearch);

    m_diagnostics = iconButton(QStringLiteral("playerDiagnostics"), QStringLiteral("Diagnostics"),
                               LineGlyph::diagnostics);
    m_diagnostics->setCheckable(true);
    connect(m_diagnostics, &QToolButton::clicked, this, &PlayerControls::diagnosticsPressed);
    row->addWidget(m_diagnostics);

    QToolButton *mini = iconButton(QStringLiteral("playerMini"), QStringLiteral("Mini player"),
                                   LineGlyph::mini);
    connect(mini, &QToolButton::clicked, this, &PlayerControls::miniPlayerPressed);
    row->addWidget(mini);
    return bar;
}

QWidget *PlayerControls::buildBottomBar()
{
    auto *bar = new Bar(QStringLiteral("playerBottomBar"));
    auto *row = new QHBoxLayout(bar);

    m_play = iconButton(QStringLiteral("playerPlayPause"), QStringLiteral("Pause"), LineGlyph::pause);
    connect(m_play, &QToolButton::clicked, this, &PlayerControls::playPausePressed);
    row->addWidget(m_play);

    if (m_live) {
        QToolButton *previous = iconButton(QStringLiteral("playerPrevious"), QStringLiteral("Previous channel"),
                                           LineGlyph::up);
        connect(previous, &QToolButton::clicked, this, [this] { Q_EMIT zapPressed(-1); });
        QToolButton *next = iconButton(QStringLiteral("playerNext"), QStringLiteral("Next channel"),
                                       LineGlyph::down);
        connect(next, &QToolButton::clicked, this, [this] { Q_EMIT zapPressed(1); });
        auto *channels = new QPushButton(playerIcon(LineGlyph::list, playerForeground()), QStringLiteral("Channels"));
        channels->setObjectName(QStringLiteral("playerChannelsText"));
        m_focusables.append(channels);
        connect(channels, &QPushButton::clicked, this, &PlayerControls::liveGuidePressed);
        row->addWidget(previous);
        row->addWidget(next);
        row->addWidget(channels);
        row->addStretch();
        return bar;
    }

    QToolButton *back = iconButton(QStringLiteral("playerSeekBack"), QStringLiteral("Back 10 seconds"),
                                   LineGlyph::rewind);
    connect(back, &QToolButton::clicked, this, &PlayerControls::seekBackPressed);
    QToolButton *forward = iconButton(QStringLiteral("playerSeekForward"), QStringLiteral("Forward 10 seconds"),
                                      LineGlyph::forward);
    connect(forward, &QToolButton::clicked, this, &PlayerControls::seekForwardPressed);
    m_position = plainLabel(formatPlayerTime({}));
    m_position->setObjectName(QStringLiteral("playerTime"));
    m_duration = plainLabel(formatPlayerTime({}));
    m_duration->setObjectName(QStringLiteral("playerTime"));
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("playerSlider"));
    m_slider->setRange(0, 1);
    m_focusables.append(m_slider);
    // valueChanged also fires for position reports; those are set with signals blocked.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { Q_EMIT seekRequested(std::chrono::milliseconds(value)); });
    row->addWidget(back);
    row->addWidget(forward);
    row->addWidget(m_position);
    row->addWidget(m_slider, 1);
    row->addWidget(m_duration);
    return bar;
}

void PlayerControls::setView(const PlayerControlsView &view)
{
    if (view.playing != m_playingShown) {
        m_playingShown = view.playing;
        m_play->setIcon(playerIcon(view.playing ? LineGlyph::pause : LineGlyph::play, playerForeground()));
    }
    m_play->setToolTip(view.playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_play->setAccessibleName(m_play->toolTip());
    if (m_badge) {
        m_badge->setText(view.behindLive ? QStringLiteral("GO LIVE") : QStringLiteral("LIVE"));
        if (m_badge->property("behind").toBool() != view.behindLive) {
            setStyleProperty(m_badge, "behind", view.behindLive);
        }
        m_badge->setCursor(view.behindLive ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    m_chapters->setVisible(view.hasChapters);
    m_pip->setVisible(view.pipSupported);
    m_pip->setChecked(view.pipActive);
    m_pip->setToolTip(view.pipActive ? QStringLiteral("Exit PiP") : QStringLiteral("Picture-in-Picture"));
    m_sleep->setToolTip(view.sleepTooltip);
    m_sleep->setAccessibleName(view.sleepTooltip);
    m_sleep->setChecked(view.sleepRunning);
    m_diagnostics->setChecked(view.diagnosticsVisible);
    const QColor accent = activeTheme().accent;
    if (view.sleepRunning != m_sleepShown) {
        m_sleepShown = view.sleepRunning;
        m_sleep->setIcon(view.sleepRunning ? playerIcon(LineGlyph::moonFilled, accent)
                                           : playerIcon(LineGlyph::moon, playerForeground()));
    }
    if (view.diagnosticsVisible != m_diagnosticsShown) {
        m_diagnosticsShown = view.diagnosticsVisible;
        m_diagnostics->setIcon(playerIcon(LineGlyph::diagnostics, m_diagnosticsShown ? accent : playerForeground()));
    }
    if (view.pipActive != m_pipShown) {
        m_pipShown = view.pipActive;
        m_pip->setIcon(playerIcon(LineGlyph::pip, m_pipShown ? accent : playerForeground()));
    }
    if (m_slider && !m_slider->isSliderDown()) {
        const QSignalBlocker quiet(m_slider);
        m_slider->setRange(0, static_cast<int>(sliderMaximum(view.duration)));
        m_slider->setValue(static_cast<int>(sliderValue(view.position, view.duration)));
    }
    if (m_position) {
        m_position->setText(formatPlayerTime(view.position));
        m_duration->setText(formatPlayerTime(view.duration));
    }
}

void PlayerControls::setLastChannel(const QString &name)
{
    m_lastChannelName = name;
    m_lastChannel->setVisible(!name.isEmpty());
    m_lastChannel->setToolTip(QStringLiteral("Last channel: ") + name);
    m_lastChannel->setAccessibleName(m_lastChannel->toolTip());
}

void PlayerControls::setTitle(const QString &title)
{
    m_title->setText(title);
}

void PlayerControls::setNowTitle(const QString &title)
{

    m_nowTitle->setText(title);
    m_nowTitle->setVisible(!title.isEmpty());
}

void PlayerControls::setSubtitleSearchOffered(bool offered)
{
    m_subtitleSearch->setVisible(offered);
}

void PlayerControls::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_fade->stop();
    if (!m_opacity) {
        m_opacity = new QGraphicsOpacityEffect(this);
        m_opacity->setOpacity(shown ? 0.0 : 1.0);
        setGraphicsEffect(m_opacity);
        m_fade->setTargetObject(m_opacity);
    }
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(shown ? 1.0 : 0.0);
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    if (shown)
        show();
    else if (QWidget *focused = focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    m_fade->start();
}

QList<QWidget *> PlayerControls::focusables() const
{
    return m_focusables;
}

}  // namespace velmora
