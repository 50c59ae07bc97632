#include "platform/media/video_output.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace velmora {

namespace {

std::optional<QByteArray> probeGlRenderer()
{
    // Platforms without windows on a display have no GL widget either (Qt crashes composing one there).
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return std::nullopt;
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return std::nullopt;
    const auto *renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    QByteArray name(renderer ? renderer : "");
    context.doneCurrent();
    return name;
}

}  // namespace

QLatin1String videoOutputName(VideoOutput output)
{
    return output == VideoOutput::gl ? QLatin1String("gl") : QLatin1String("software");
}

bool isSoftwareRasteriser(const QByteArray &glRenderer)
{
    static const QByteArray kNames[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"};
    const QByteArray renderer = glRenderer.toLower();
    for (const QByteArray &name : kNames)
        if (renderer.contains(name))
            return true;
    return false;
}

VideoOutput chooseVideoOutput(const QByteArray &requested,
                              const std::function<std::optional<QByteArray>()> &probeRenderer)
{
    for (const VideoOutput output : {VideoOutput::gl, VideoOutput::software})
        if (requested == videoOutputName(output).latin1())
            return output;
    if (!requested.isEmpty())
        qWarning("media engine: VELMORA_VIDEO_OUTPUT=%s is neither \"gl\" nor \"software\"; choosing by the GL",
                 requested.constData());
    const std::optional<QByteArray> renderer = probeRenderer();
    return renderer && !renderer->isEmpty() && !isSoftwareRasteriser(*renderer) ? VideoOutput::gl
                                                                                 : VideoOutput::software;
}

VideoOutput videoOutput()
{
    static const VideoOutput chosen = chooseVideoOutput(qgetenv("VELMORA_VIDEO_OUTPUT"), &probeGlRenderer);
    return chosen;
}

}  // namespace velmora
