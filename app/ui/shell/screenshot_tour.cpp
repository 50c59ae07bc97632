#include "ui/shell/screenshot_tour.h"

#include "data/live/channel_loader.h"
#include "data/sources/providers_notifier.h"
#include "ui/routes.h"
#include "ui/shell/velmora_app.h"
#include "ui/theme/app_theme.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace velmora {

namespace {

struct Stop
{
    ThemeMode mode;
    QString file;
    QString path;
    int width = 0;  // 0: the window's own width
};

// "/" is "root"; "/providers/manage" is "providers-manage".
QString nameOfPath(const QString &path)
{
    const QString name = path.split(u'/', Qt::SkipEmptyParts).join(u'-');
    return name.isEmpty() ? QStringLiteral("root") : name;
}

QList<Stop> stopsFromEnvironment(const QDir &dir)
{
    QStringList themes = qEnvironmentVariable("VELMORA_SHOTS_THEMES").split(u' ', Qt::SkipEmptyParts);
    if (themes.isEmpty())
        themes << QStringLiteral("dark");
    QStringList routes = qEnvironmentVariable("VELMORA_SHOTS_ROUTES").split(u' ', Qt::SkipEmptyParts);
    if (routes.isEmpty())
        routes << QStringLiteral("/");
    QList<Stop> stops;
    for (const QString &theme : themes) {
        const ThemeMode mode = theme == QLatin1String("light") ? ThemeMode::Light : ThemeMode::Dark;
        const QDir folder = mode == ThemeMode::Light ? QDir(dir.filePath(QStringLiteral("light"))) : dir;
        for (const QString &route : routes) {
            // "name=/path@899" takes the picture at 899 px wide.
            const qsizetype at = route.lastIndexOf(u'@');
            const int width = at < 0 ? 0 : route.mid(at + 1).toInt();
            const QString entry = at < 0 ? route : route.left(at);
            const qsizetype equals = entry.indexOf(u'=');
            const QString path = equals < 0 ? entry : entry.mid(equals + 1);
            const QString name = equals < 0 ? nameOfPath(path) : entry.left(equals);
            stops.append({mode, folder.filePath(name + QStringLiteral(".png")), path, width});
        }
    }
    return stops;
}

class ScreenshotTour : public QObject
{
public:
    ScreenshotTour(QWidget &window, VelmoraApp &app, QList<Stop> stops, int settleMs)
        : QObject(&window)
        , m_window(&window)
        , m_app(&app)
        , m_stops(std::move(stops))
        , m_settleMs(settleMs)
        , m_watch(app.container())
    {
        m_sinceStart.start();
        QTimer::singleShot(200, this, [this] { awaitRoutedShell(); });
    }

private:
    // The gates (PIN, profile picker) come first while the stores load; a tour behind a gate that stays
    // shows that gate, which is worth a picture too.
    void awaitRoutedShell()
    {
        if (!m_app || !m_window)
            return;
        const bool routed = m_app->shell() == VelmoraApp::Shell::Routed && m_app->router();
        if (!routed && m_sinceStart.elapsed() < 20'000) {
            QTimer::singleShot(200, this, [this] { awaitRoutedShell(); });
            return;
        }
        if (!routed)
            qWarning("screenshot tour: the routed shell never showed; taking what is on screen");
        visit(0);
    }

    void visit(qsizetype index)
    {
        if (!m_app || !m_window)
            return;
        if (index >= m_stops.size()) {
            m_window->close();
            return;
        }
        const Stop &stop = m_stops[index];
        if (!m_ownSize.isValid())
            m_ownSize = m_window->size();
        m_window->resize(stop.width > 0 ? stop.width : m_ownSize.width(), m_ownSize.height());
        applyTheme(themeFor(stop.mode));
        if (stop.path == QLatin1String(routes::play.path)) {
            m_watch.run(playFirstChannel(index), [this, index](const QString &why) {
                qWarning("screenshot tour: no channel to play: %s", qPrintable(why));
                settle(index);
            });
            return;
        }
        if (Router *router = m_app->router())
            router->go(stop.path);
        settle(index);
    }

    // "/play" needs a channel: the first MPEG-TS channel of the first source, else its first channel.
    QCoro::Task<> playFirstChannel(qsizetype index)
    {
        const QPointer<ScreenshotTour> self(this);
        ProviderContainer &container = m_watch.container();
        const SourceList sources = co_await container.readAsync(providersProvider);
        if (!self || sources.isEmpty())
            throw Exception(QStringLiteral("no source"));
        const QList<Channel> channels = co_await container.readAsync(channelsProvider(sources.first()));
        if (!self || !m_app)
            co_return;
        if (channels.isEmpty())
            throw Exception(QStringLiteral("the first source has no channels"));
        Channel chosen = channels.first();
        for (const Channel &channel : channels) {
            if (channel.url.endsWith(QLatin1String(".ts"))) {
                chosen = channel;
                break;
            }
        }
        if (Router *router = m_app->router())
            router->go(routes::play, chosen);
        settle(index);
    }

    void settle(qsizetype index)
    {
        QTimer::singleShot(m_settleMs, this, [this, index] {
            if (!m_window)
                return;
            const Stop &shot = m_stops[index];
            QDir().mkpath(QFileInfo(shot.file).absolutePath());
            if (m_window->grab().save(shot.file))
                qInfo("screenshot tour: %s", qPrintable(shot.file));
            else
                qWarning("screenshot tour: could not write %s", qPrintable(shot.file));
            visit(index + 1);
        });
    }

    QPointer<QWidget> m_window;
    QPointer<VelmoraApp> m_app;
    QList<Stop> m_stops;
    int m_settleMs;
    QSize m_ownSize;
    Watch m_watch;
    QElapsedTimer m_sinceStart;
};

}  // namespace

void startScreenshotTourFromEnvironment(QWidget &window, VelmoraApp &app)
{
    const QString dir = qEnvironmentVariable("VELMORA_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    bool isNumber = false;
    int settleMs = qEnvironmentVariableIntValue("VELMORA_SHOTS_SETTLE_MS", &isNumber);
    if (!isNumber || settleMs < 0)
        settleMs = 1500;
    new ScreenshotTour(window, app, stopsFromEnvironment(QDir(dir)), settleMs);
}

}  // namespace velmora
