/*
 * Decides once per process whether video goes through OpenGL or the software renderer, and keeps
 * the answer. An environment variable naming either output wins; otherwise a short-lived GL
 * context is asked for its renderer's name, and a missing, empty or software one selects software.
 * The choice can be put off until a window has had its first frame, which keeps the probe's cost
 * out of that frame; asking for the output sooner makes the choice then.
 */
#include "platform/media/video_output.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTimer>
#include <QWindow>

namespace velmora {

namespace {

// Gives nothing where no usable context can be had, and an empty name where one works but reports
// no renderer; chooseVideoOutput takes both as software.
std::optional<QByteArray> probeGlRenderer()
{
    // Platforms without windows on a display have no GL widget either (Qt crashes composing one there).
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return std::nullopt;
    // The GL back end draws on a context of its own whose objects the widgets' contexts share.
    if (!QOpenGLContext::globalShareContext()) {
        qWarning("media engine: Qt::AA_ShareOpenGLContexts is not set; video goes through the software renderer");
        return std::nullopt;
    }
    // Qt wants an offscreen surface created on the GUI thread, so the first choice has to be made
    // there.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return std::nullopt;
    const auto *renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    // Copied while the context is current, since the string belongs to the GL.
    QByteArray name(renderer ? renderer : "");
    context.doneCurrent();
    return name;
}

std::optional<VideoOutput> &chosenOutput()
{
    static std::optional<VideoOutput> chosen;
    return chosen;
}

// Waits for the window's first exposure; its frame is painted while that event is handled, and the choice
// follows as the next thing the event loop does.
class FirstFrameWatch : public QObject
{
public:
    // The window as parent frees the watch if it closes before it is ever exposed.
    explicit FirstFrameWatch(QWindow *window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An expose event also tells of a window becoming hidden, so the state is checked too. The
        // cast holds because the filter is installed on the window alone.
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            // Removed at once: deleteLater leaves the watch alive until the event loop gets to it,
            // and another expose would post a second choice.
            watched->removeEventFilter(this);
            QTimer::singleShot(0, [] { (void)videoOutput(); });
            deleteLater();
        }
        // The event goes on to the window, which paints its frame in answer to it.
        return false;
    }
};

}  // namespace

QLatin1String videoOutputName(VideoOutput output)
{
    return output == VideoOutput::gl ? QLatin1String("gl") : QLatin1String("software");
}

// Only the input is lowered, so the names in the table must be lower case: "LLVMPIPE (256 bits)"
// matches "llvmpipe".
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
    // The match is exact: "gl" returns without a probe, while "GL" gets the warning and then the
    // probe.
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
    std::optional<VideoOutput> &chosen = chosenOutput();
    // Changing the variable after this has no effect.
    if (!chosen)
        chosen = chooseVideoOutput(qgetenv("VELMORA_VIDEO_OUTPUT"), &probeGlRenderer);
    return *chosen;
}

bool isVideoOutputChosen()
{
    return chosenOutput().has_value();
}

// With a null window nothing is scheduled, and the choice waits for the first call of
// videoOutput().
void chooseVideoOutputAfterFirstFrame(QWindow *window)
{
    if (isVideoOutputChosen())
        return;
    // A window already exposed may get no further expose event, so a watch on it could wait
    // without end.
    if (window && window->isExposed())
        QTimer::singleShot(0, [] { (void)videoOutput(); });
    else if (window)
        new FirstFrameWatch(window);
}

}  // namespace velmora
