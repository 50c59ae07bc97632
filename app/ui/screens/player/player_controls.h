#pragma once

// The controls layer of the full player: the top bar pinned to the top, the bottom bar to the bottom, each
// over a gradient that fades towards the middle. It fades in and out over 200 ms; once faded out it is
// hidden, so its buttons are out of the mouse and the focus chain. It only shows what it is given and
// says what was pressed; the screen decides.

#include "ui/widgets/line_icons.h"

#include <QWidget>

#include <chrono>

class QHBoxLayout;
class QLabel;
class QLayout;
class QPropertyAnimation;
class QSlider;
class QToolButton;
class QPushButton;
class QGraphicsOpacityEffect;

namespace velmora {

struct PlayerControlsView
{
    bool live = false;
    bool playing = true;
    bool behindLive = false;
    bool hasChapters = false;
    bool pipSupported = false;
    bool pipActive = false;
    bool sleepRunning = false;
    QString sleepTooltip;
    bool diagnosticsVisible = false;
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds duration{0};
};

class PlayerControls : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFadeMs = 200;

    PlayerControls(const QString &title, bool live, QWidget *parent = nullptr);

    void setView(const PlayerControlsView &view);
    // The last-channel button's channel name; empty removes the button.
    void setLastChannel(const QString &name);
    // The item's name, for the channel playing now.
    void setTitle(const QString &title);
    void setNowTitle(const QString &title);

    // Fades to shown or hidden; hidden controls take no input as soon as the fade starts.
    void setShown(bool shown);
    // Subtitle search is offered only where its service is set up.
    void setSubtitleSearchOffered(bool offered);
    [[nodiscard]] bool isShown() const { return m_shown; }

    [[nodiscard]] QToolButton *playButton() const { return m_play; }
    [[nodiscard]] QSlider *slider() const { return m_slider; }
    [[nodiscard]] QPushButton *liveBadge() const { return m_badge; }
    [[nodiscard]] QToolButton *lastChannelButton() const { return m_lastChannel; }
    [[nodiscard]] QToolButton *sleepButton() const { return m_sleep; }
    [[nodiscard]] QToolButton *chaptersButton() const { return m_chapters; }
    // Every control that can hold focus, for the page's key filter.
    [[nodiscard]] QList<QWidget *> focusables() const;

Q_SIGNALS:
    void backPressed();
    void goLivePressed();
    void liveGuidePressed();
    void lastChannelPressed();
    void chaptersPressed();
    void tracksPressed();
    void pipPressed();
    void sleepPressed();
    void openSubtitlesPressed();
    void diagnosticsPressed();
    void miniPlayerPressed();
    void playPausePressed();
    void seekBackPressed();
    void seekForwardPressed();
    void zapPressed(int step);
    // The user moved the slider (also while dragging); never sent for a position report.
    void seekRequested(std::chrono::milliseconds position);

private:
    QWidget *buildTopBar(const QString &title);
    QLayout *buildTitles(const QString &title);
    void addLiveItems(QHBoxLayout *row);
    QWidget *buildBottomBar();
    QToolButton *iconButton(const QString &objectName, const QString &tooltip, LineGlyph glyph);

    bool m_live;
    bool m_shown = true;
    bool m_hasView = false;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QPropertyAnimation *m_fade;
    QLabel *m_title = nullptr;
    QLabel *m_nowTitle = nullptr;
    QPushButton *m_badge = nullptr;
    QToolButton *m_lastChannel = nullptr;
    QToolButton *m_chapters = nullptr;
    QToolButton *m_pip = nullptr;
    QToolButton *m_sleep = nullptr;
    QToolButton *m_diagnostics = nullptr;
    QToolButton *m_subtitleSearch = nullptr;
    QToolButton *m_play = nullptr;
    QLabel *m_position = nullptr;
    QLabel *m_duration = nullptr;
    QSlider *m_slider = nullptr;
    QString m_lastChannelName;
    bool m_sleepShown = false;
    bool m_diagnosticsShown = false;
    bool m_pipShown = false;
    bool m_playingShown = true;
    QList<QWidget *> m_focusables;
};

}  // namespace velmora
