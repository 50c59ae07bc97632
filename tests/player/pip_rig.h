#pragma once

// The full player and the host's own picture-in-picture controller (headless) in one process; the panel may
// send the film and channels 1 and 2 at a viewer's pace.

#include "data/pip/pip_bridge.h"
#include "pip_controller.h"
#include "pip_window.h"
#include "shell_rig.h"

#include <QFile>
#include <QSignalSpy>
#include <QToolButton>

namespace velmora::test {

// The film and channels 1 and 2 come at a viewer's pace, as from a panel, so every reader holds its connection
// while it plays.
inline void atAViewersPace(ShellRig &rig)
{
    using namespace std::chrono_literals;
    QFile film(kFilm);
    QFile clip(kClipTs);
    if (!film.open(QIODevice::ReadOnly) || !clip.open(QIODevice::ReadOnly))
        qFatal("the test media are missing");
    const QByteArray filmBytes = film.readAll();
    rig.media.on("GET", QStringLiteral("/movie/ua/pw-ua/42.mp4"), [filmBytes](const CapturedRequest &request) {
        FakeReply reply = FakeServer::fileReply(request, filmBytes, "video/mp4");
        return reply.streamed(8 * 1024, 100ms);
    });
    const QByteArray whole = clip.readAll();
    for (const QString &channel : {QStringLiteral("1"), QStringLiteral("2")})
        rig.media.on("GET", QStringLiteral("/live/ua/pw-ua/%1.ts").arg(channel),
                     FakeReply::text(whole, 200, "video/mp2t").streamed(whole.size() / 25, 200ms, false));
}

inline QToolButton *controlButton(const PlayerScreen *page, const QString &name)
{
    return page->findChild<QToolButton *>(name);
}

inline QToolButton *pipButton(const PlayerScreen *page)
{
    return controlButton(page, QStringLiteral("playerPip"));
}

// The full player playing channel, its picture-in-picture button offered; null when that does not happen.
inline PlayerScreen *playing(ShellRig &rig, const Channel &channel)
{
    using namespace std::chrono_literals;
    rig.router->push(routes::play, channel);
    PlayerScreen *page = rig.fullPlayer();
    const std::shared_ptr<MediaPlayer> engine = page->playback().player();
    const bool plays =
        waitUntil([&] { return page->playback().hasShownPicture() && engine->state().position > 500ms; }, 10s);
    // Offered, also once the bars have faded.
    return plays && waitUntil([&] { return !pipButton(page)->isHidden(); }) ? page : nullptr;
}

// The button pressed, and the host's window showing the stream; false when it does not.
inline bool inTheHostsWindow(const PlayerScreen *page, const host::PipController &host)
{
    using namespace std::chrono_literals;
    pipButton(page)->click();
    return waitUntil([&] { return host.isShown() && pipButton(page)->toolTip() == QStringLiteral("Exit PiP"); }, 10s);
}

inline std::optional<std::chrono::milliseconds> hostStoppedAt(const QSignalSpy &events)
{
    for (const QList<QVariant> &event : events) {
        const auto pip = event.first().value<PipEvent>();
        if (pip.kind == PipEventKind::didStop)
            return std::chrono::milliseconds(pip.positionMs);
    }
    return std::nullopt;
}

}  // namespace velmora::test
