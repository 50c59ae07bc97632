#pragma once

// Which way video reaches the screen, chosen once per process. Under a hardware GL, mpv renders through
// its GL render API on a render thread, and a QOpenGLWidget shows the frames. Under a software rasteriser
// (llvmpipe and the like), or where no GL context can be made at all, the window's GL composition of every
// frame would still cost the UI thread more than a frame: there mpv's software renderer draws on a thread
// of its own, and the window stays a raster one.
// VELMORA_VIDEO_OUTPUT=gl|software overrides the choice.

#include <QByteArray>
#include <QLatin1String>

#include <functional>
#include <optional>

class QWindow;

namespace velmora {

enum class VideoOutput { gl, software };

[[nodiscard]] QLatin1String videoOutputName(VideoOutput output);

// The process's choice: the override, else the probe's (an offscreen GL context, made once, on the UI
// thread). Cached after the first call.
[[nodiscard]] VideoOutput videoOutput();
// Whether the choice is made already (the first VideoView then waits for nothing).
[[nodiscard]] bool isVideoOutputChosen();
// Makes the choice on the UI thread right after the window's first frame, so that the probe (it loads the
// GL stack: 100-300 ms) is not paid at the first play. A VideoView made before that probes itself.
void chooseVideoOutputAfterFirstFrame(QWindow *window);

// Whether a GL_RENDERER string names a rasteriser that runs on the CPU.
[[nodiscard]] bool isSoftwareRasteriser(const QByteArray &glRenderer);

// The decision behind videoOutput(). probeRenderer gives GL_RENDERER, or nothing where no context can be
// made; it is only called when requested names no output.
[[nodiscard]] VideoOutput chooseVideoOutput(const QByteArray &requested,
                                            const std::function<std::optional<QByteArray>()> &probeRenderer);

}  // namespace velmora
