#pragma once

// One place of the multi-view: plays one channel in a registry player of its own ("quadView") over a
// "quad" lease of its own, through a PlaybackSession. It opens only while the screen marks it live, after
// its open delay; it has the sound only while active; failed openings retry 2, 5 and 8 s later, three at
// most; a capacity refusal says so with "Manage" and waits for "Retry". A queued tile holds no player,
// no video view and no lease. The screen replaces the inputs at every rebuild:
//
//   auto *tile = new QuadTile(container, inputs, {.select = ..., .replace = ..., .open = ...});
//   tile->setInputs(next);     // the same channel id keeps the player; another one reopens

#include "data/channel.h"
#include "data/broker/stream_lease_holder.h"
#include "platform/power/keep_awake.h"

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace velmora {

class MediaPlayer;
class PlaybackSession;
class ProviderContainer;
class QuadTileChrome;
class QuadTileFailure;
class Spinner;
class VideoSurface;

// A filled slot beyond the budget waits for one of these connections.
struct QuadConnections
{
    int inUse = 0;
    int budget = 0;
};

struct QuadTileInputs
{
    std::optional<Channel> channel = std::nullopt;
    int slotIndex = 0;
    bool active = false;
    bool live = false;
    bool large = false;
    std::chrono::milliseconds openDelay{0};
    std::optional<QuadConnections> queuedFor = std::nullopt;  // set for a queued slot
};

struct QuadTileActions
{
    std::function<void()> select = {};   // a tap
    std::function<void()> replace = {};  // a long press, and the empty slot's button
    std::function<void()> open = {};     // a double tap on a tile with a channel
};

struct QuadTileTiming
{
    static constexpr int kMaxRetries = 3;
    // Retry n (from 0) waits retryFirst + n x retryStep.
    std::chrono::milliseconds retryFirst{2000};
    std::chrono::milliseconds retryStep{3000};
    std::chrono::milliseconds heartbeat = StreamLeaseHolder::kHeartbeatPeriod;
    std::chrono::milliseconds longPress{500};
};

class QuadTile : public QWidget
{
    Q_OBJECT
public:
    QuadTile(ProviderContainer &container, QuadTileInputs inputs, QuadTileActions actions, QuadTileTiming timing = {},
             QWidget *parent = nullptr);
    ~QuadTile() override;

    void setInputs(QuadTileInputs inputs);
    [[nodiscard]] const QuadTileInputs &inputs() const { return m_inputs; }

    [[nodiscard]] QString healthText() const;
    [[nodiscard]] const std::optional<QString> &error() const { return m_error; }
    [[nodiscard]] bool isWaiting() const { return m_waiting; }
    [[nodiscard]] bool isBuffering() const { return m_buffering; }
    [[nodiscard]] int attempts() const { return m_attempts; }
    [[nodiscard]] bool isRetryScheduled() const { return m_retryTimer.isActive(); }
    [[nodiscard]] std::chrono::milliseconds retryInterval() const { return m_retryTimer.intervalAsDuration(); }
    [[nodiscard]] bool isOpenScheduled() const { return m_openTimer.isActive(); }
    [[nodiscard]] const std::shared_ptr<MediaPlayer> &player() const;
    [[nodiscard]] const std::optional<StreamLease> &lease() const;
    [[nodiscard]] bool isLeaseHeartbeating() const;
    [[nodiscard]] VideoSurface *video() const { return m_video; }
    [[nodiscard]] QuadTileChrome *chrome() const { return m_chrome; }
    [[nodiscard]] QPushButton *slotButton() const { return m_slotButton; }
    [[nodiscard]] QPushButton *retryButton() const;
    [[nodiscard]] QString failureText() const;
    // Why a queued tile is black: it waits for a connection, and how many are in use.
    [[nodiscard]] QString queuedText() const;

Q_SIGNALS:
    // The tile made its player and asked for its stream (its open delay is over).
    void openStarted();
    // The engine showed the stream's first frame.
    void firstFrameShown();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleOpen(std::chrono::milliseconds delay);
    void openIfNeeded();
    void scheduleRetry();
    void retry();
    void applyVolume();
    void disposePlayer(bool resetAttempt = true);
    void fail(const QString &message, bool retryLater);
    void updateKeepAwake(bool playing);
    void refresh();
    void place();

    ProviderContainer &m_container;
    QuadTileInputs m_inputs;
    QuadTileActions m_actions;
    QuadTileTiming m_timing;
    PlaybackSession *m_playback;
    QTimer m_openTimer;
    QTimer m_retryTimer;
    QTimer m_longPress;
    bool m_longPressed = false;
    std::vector<QMetaObject::Connection> m_playerSubscriptions;
    bool m_buffering = false;
    bool m_waiting = false;
    std::optional<QString> m_error;
    int m_attempts = 0;
    KeepAwakeHold m_awake;
    VideoSurface *m_video;
    QPushButton *m_slotButton;
    Spinner *m_spinner;
    QuadTileFailure *m_failure;
    QLabel *m_health;
    QLabel *m_queued;
    QuadTileChrome *m_chrome;
};

}  // namespace velmora
