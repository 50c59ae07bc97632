#include "ui/shell/screenshot_tour.h"

#include "data/account/auth/auth_notifier.h"
#include "data/player/mini_player_notifier.h"
#include "data/catalogue/catalogue_loader.h"
#include "data/catalogue/catalogue_urls.h"
#include "data/library/library_lists.h"
#include "data/player/item_kind.h"
#include "data/player/playback_session.h"
#include "ui/screens/player/player_screen.h"
#include "platform/channel/method_channel.h"
#include "data/ai/ai_settings_notifier.h"
#include "data/servers/plex_account_notifier.h"
#include "data/servers/plex_client.h"
#include "data/tmdb/tmdb_repo.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/snack_bar_host.h"

#include "data/live/channel_loader.h"
#include "data/sources/providers_notifier.h"
#include "platform/errors.h"
#include "ui/routes.h"
#include "ui/shell/launch_picker.h"
#include "ui/screens/palette/palette_dialog.h"
#include "ui/shell/velmora_app.h"
#include "ui/screens/profiles/profiles_screen.h"
#include "data/profiles/profiles_notifier.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_mode_controller.h"

#include <QApplication>
#include <QCoreApplication>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QCoroTimer>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace velmora {

namespace {

struct Stop
{
    ThemeMode mode;
    QString file;
    QString path;
    bool firstSource = false;  // "/epg@first-source": the route's argument is the first source
    int width = 0;             // "/live@899": the picture is taken at 899 px wide; 0 keeps the window's width
    bool mini = false;         // "/live@mini": the first channel floats in the mini player over the route
    bool gate = false;         // "/@gate": the launch gate as it stands (the profile picker), not a route
    // "/@pair-link": the demo TV's pairing link (VELMORA_DEMO_PAIR_LINK) is handed over as the host would.
    bool pairLink = false;
    // "/devices@signed-in": signed in as the demo user (VELMORA_DEMO_EMAIL, VELMORA_DEMO_PASSWORD) for this
    // picture only.
    bool signedIn = false;
    // "...!click=name": clicks the shown control of that object name, each once the page has settled;
    // "!click=name:Label" the one of them whose text, tool tip or accessible name is Label, or the tab Label
    // of a tab widget ("+" for a blank); "!click=name@x,y" that point of a painted view (a guide's block).
    // "!type=text" types text ("{demo}" for the demo server's address) into the field last clicked in its
    // turn; "!focus=name" gives the focus to the shown widget of that object name; "!key=name" presses a key
    // (Down, Right, Tab...) on the focused one.
    struct Action
    {
        QString control;
        QString label;
        QString text;
        std::optional<QPoint> inside;
        QString focus;
        int key = 0;
        std::optional<qint64> seekMs{};  // "!seek=ms": pauses the shown player there
    };
    QList<Action> clicks;
    bool episode = false;  // "/play@episode": the first episode of the first media-server series
    bool recording = false;  // "/play@recording": the first channel's stream played as a saved recording
    bool dead = false;       // "/play@dead": the first channel at an address that does not answer with media
    bool stall = false;      // "/play@stall": the first channel from a demo stream that stops after a moment
    std::optional<QString> text{};  // "/person@text=Ada+Marlow": the route's argument is that text
    bool plexSignedOut = false;  // "/plex/watchlist@plex-signed-out": no Plex account linked for this picture
    bool firstFilm = false;    // "/movie-detail@first-film": the library's first film is the argument
    bool firstSeries = false;  // "/series-detail@first-series": the library's first series is the argument
    // "/providers/manage@lost-playlist": a playlist whose address lost its sign-in is listed for this picture.
    bool lostPlaylist = false;
    // "/play@moment": the stream's wait comes before the actions, and the picture a settle after the last,
    // for what shows only a moment (the banner after a zap).
    bool moment = false;
};

// Splits "<path>[@first-source|@first-film|@first-series|@<width>|@mini|@episode|@recording|@dead|@stall|@moment|@plex-signed-out|@lost-playlist][!click=name[:label][@x,y]|!type=text|!focus=name|!key=name|!seek=ms]...".

// Whether w is the control a "!click" names: by its text, tool tip or accessible name.
bool answersTo(const QWidget *w, const QString &label)
{
    if (label.isEmpty())
        return true;
    if (const auto *button = qobject_cast<const QAbstractButton *>(w); button && button->text() == label)
        return true;
    return w->toolTip() == label || w->accessibleName() == label;
}
void parseRoute(Stop &stop, QString route)
{
    const QStringList parts = route.split(u'!');
    route = parts.first();
    for (const QString &part : parts.mid(1)) {
        if (part.startsWith(QLatin1String("click="))) {
            QString target = part.mid(6);
            Stop::Action action;
            if (const qsizetype at = target.indexOf(u'@'); at >= 0) {
                const QStringList xy = target.mid(at + 1).split(u',');
                if (xy.size() == 2)
                    action.inside = QPoint(xy[0].toInt(), xy[1].toInt());
                target.truncate(at);
            }
            const qsizetype colon = target.indexOf(u':');
            action.control = target.left(colon);
            if (colon >= 0)
                action.label = target.mid(colon + 1).replace(u'+', u' ');
            stop.clicks.append(action);
        } else if (part.startsWith(QLatin1String("type="))) {
            // "{demo}" stands for the demo server's address, which a run picks.
            QString text = part.mid(5).replace(u'+', u' ');
            text.replace(QLatin1String("{demo}"), qEnvironmentVariable("VELMORA_DEMO_URL"));
            stop.clicks.append({{}, {}, text, {}, {}, 0});
        } else if (part.startsWith(QLatin1String("focus="))) {
            stop.clicks.append({{}, {}, {}, {}, part.mid(6), 0});
        } else if (part.startsWith(QLatin1String("seek="))) {
            Stop::Action action;
            action.seekMs = part.mid(5).toLongLong();
            stop.clicks.append(action);
        } else if (part.startsWith(QLatin1String("key="))) {
            stop.clicks.append({{}, {}, {}, {}, {}, QKeySequence::fromString(part.mid(4))[0].toCombined()});
        }
    }
    // Options may follow one another ("/movie-detail@first-film@899").
    for (qsizetype at = route.lastIndexOf(u'@'); at >= 0; at = route.lastIndexOf(u'@')) {
        const QString option = route.mid(at + 1);
        if (option == QLatin1String("first-source"))
            stop.firstSource = true;
        else if (option == QLatin1String("mini"))
            stop.mini = true;
        else if (option == QLatin1String("episode"))
            stop.episode = true;
        else if (option == QLatin1String("recording"))
            stop.recording = true;
        else if (option == QLatin1String("dead"))
            stop.dead = true;
        else if (option == QLatin1String("stall"))
            stop.stall = true;
        else if (option == QLatin1String("first-film"))
            stop.firstFilm = true;
        else if (option == QLatin1String("first-series"))
            stop.firstSeries = true;
        else if (option == QLatin1String("pair-link"))
            stop.pairLink = true;
        else if (option == QLatin1String("signed-in"))
            stop.signedIn = true;
        else if (option == QLatin1String("gate"))
            stop.gate = true;
        else if (option.startsWith(QLatin1String("text=")))
            stop.text = option.mid(5).replace(u'+', u' ');
        else if (option == QLatin1String("plex-signed-out"))
            stop.plexSignedOut = true;
        else if (option == QLatin1String("lost-playlist"))
            stop.lostPlaylist = true;
        else if (option == QLatin1String("moment"))
            stop.moment = true;
        else
            stop.width = option.toInt();
        route.truncate(at);
    }
    stop.path = route;
}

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
    QStringList routes = qEnvironmentVariable("VELMORA_SHOTS_ROUTES").simplified().split(u' ', Qt::SkipEmptyParts);
    if (routes.isEmpty())
        routes << QStringLiteral("/");
    QList<Stop> stops;
    for (const QString &theme : themes) {
        const ThemeMode mode = theme == QLatin1String("light") ? ThemeMode::Light : ThemeMode::Dark;
        const QDir folder = mode == ThemeMode::Light ? QDir(dir.filePath(QStringLiteral("light"))) : dir;
        for (const QString &route : routes) {
            const qsizetype equals = route.indexOf(u'=');
            const QString path = equals < 0 ? route : route.mid(equals + 1);
            const QString name = equals < 0 ? nameOfPath(path.section(u'@', 0, 0).section(u'!', 0, 0))
                                            : route.left(equals);
            Stop stop{mode, folder.filePath(name + QStringLiteral(".png")), path, false, 0, false, false, false, false, {}};
            parseRoute(stop, path);
            stops.append(stop);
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
        // The profile picker stays until a pick: the tour takes its pictures and picks for the routes.
        if (m_app->shell() == VelmoraApp::Shell::LaunchPicker) {
            visit(0);
            return;
        }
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
        // The source list loads on first read; give it a few seconds.
        if (stop.firstSource && !firstSource() && m_sinceStart.elapsed() < 30'000) {
            QTimer::singleShot(200, this, [this, index] { visit(index); });
            return;
        }
        // A sheet the last stop opened would take this stop's clicks, and its snack bar would cover this shot.
        for (BottomSheet *sheet : m_window->findChildren<BottomSheet *>())
            sheet->dismiss();
        for (PaletteDialog *palette : m_window->findChildren<PaletteDialog *>())
            palette->dismiss();
        if (SnackBarHost *snacks = SnackBarHost::of(m_window))
            snacks->dismiss();
        // A dialog the last stop opened (an approval) would stand over this one.
        for (QDialog *dialog : m_window->findChildren<QDialog *>())
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        m_lastClicked = nullptr;
        if (!m_ownSize.isValid())
            m_ownSize = m_window->size();
        m_window->resize(stop.width > 0 ? stop.width : m_ownSize.width(), m_ownSize.height());
        applyTheme(themeFor(stop.mode));
        m_watch.container().notifier(miniPlayerProvider)->clear();
        if (stop.gate) {
            settle(index);
            return;
        }
        if (passLaunchPicker()) {
            QTimer::singleShot(300, this, [this, index] { visit(index); });
            return;
        }
        if (stop.episode) {
            m_watch.run(playFirstEpisode(index), [this, index](const QString &why) {
                qWarning("screenshot tour: no episode to play: %s", qPrintable(why));
                settle(index);
            });
            return;
        }
        if (stop.path == QLatin1String(routes::play.path) || stop.mini) {
            m_watch.run(playFirstChannel(index), [this, index](const QString &why) {
                qWarning("screenshot tour: no channel to play: %s", qPrintable(why));
                settle(index);
            });
            return;
        }
        if (Router *router = m_app->router()) {
            // Pushed over the root, as the user reaches them, so each page shows its way back.
            router->go(routes::root);
            if (stop.signedIn) {
                m_watch.run(signInThenPush(index), [this, index](const QString &why) {
                    qWarning("screenshot tour: demo sign-in failed: %s", qPrintable(why));
                    settle(index);
                });
                return;
            }
            if (stop.plexSignedOut) {
                m_watch.run(unlinkPlexThenPush(index), [this, index](const QString &why) {
                    qWarning("screenshot tour: unlinking Plex failed: %s", qPrintable(why));
                    settle(index);
                });
                return;
            }
            if (stop.lostPlaylist) {
                m_watch.run(addLostPlaylistThenPush(index), [this, index](const QString &why) {
                    qWarning("screenshot tour: adding the lost playlist failed: %s", qPrintable(why));
                    settle(index);
                });
                return;
            }
            if (stop.firstFilm || stop.firstSeries) {
                m_watch.run(pushFirstTitle(index), [this, index](const QString &why) {
                    qWarning("screenshot tour: no title to open: %s", qPrintable(why));
                    settle(index);
                });
                return;
            }
            if (stop.path != QLatin1String(routes::root.path))
                router->push(stop.path, stop.firstSource ? std::any(firstSource())
                                        : stop.text      ? std::any(*stop.text)
                                                         : std::any());
        }
        if (stop.pairLink) {
            const MethodChannel host(QStringLiteral("velmora/links"), ChannelSide::Host);
            host.notify(QStringLiteral("onLink"),
                        ChannelMap{{QStringLiteral("url"), qEnvironmentVariable("VELMORA_DEMO_PAIR_LINK")}});
        }
        settle(index);
    }

    // After the root is shown, so the hub does not provision for a sign-in that lasts one picture.
    QCoro::Task<> signInThenPush(qsizetype index)
    {
        const QPointer<ScreenshotTour> self(this);
        const std::shared_ptr<AuthNotifier> auth = m_watch.container().notifier(authProvider);
        co_await auth->signIn(qEnvironmentVariable("VELMORA_DEMO_EMAIL"), qEnvironmentVariable("VELMORA_DEMO_PASSWORD"));
        // The new sign-in registers this device's session on its own; the list should find it there.
        co_await QCoro::sleepFor(std::chrono::milliseconds(m_settleMs));
        if (!self || !m_app)
            co_return;
        if (Router *router = m_app->router())
            router->push(m_stops[index].path);
        m_signedInForStop = true;
        settle(index);
    }

    // The linked Plex account is put back once the picture is taken.
    QCoro::Task<> unlinkPlexThenPush(qsizetype index)
    {
        const QPointer<ScreenshotTour> self(this);
        ProviderContainer &container = m_watch.container();
        const PlexAccount account = co_await container.readAsync(plexAccountProvider);
        co_await container.notifier(plexAccountProvider)->signOut();
        if (!self || !m_app)
            co_return;
        if (account.signedIn())
            m_plexToRelink = account;
        if (Router *router = m_app->router())
            router->push(m_stops[index].path);
        settle(index);
    }

    // Removed once the picture is taken.
    QCoro::Task<> addLostPlaylistThenPush(qsizetype index)
    {
        const QPointer<ScreenshotTour> self(this);
        IptvProvider lost;
        lost.id = QStringLiteral("tour-lost-playlist");
        lost.name = QStringLiteral("Family playlist");
        lost.kind = ProviderKind::m3u;
        lost.m3uUrl = QStringLiteral("http://playlist.example/get.php?username=***&password=***&type=m3u_plus");
        co_await m_watch.container().notifier(providersProvider)->add(lost);
        if (!self || !m_app)
            co_return;
        m_lostPlaylistId = lost.id;
        if (Router *router = m_app->router())
            router->push(m_stops[index].path);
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
        const LineUp channels = co_await container.readAsync(channelsProvider(sources.first()));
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
        if (m_stops[index].recording) {
            chosen.id = recordingChannelId(QStringLiteral("tour"));
            chosen.name += QStringLiteral(" (recorded)");
        }
        if (m_stops[index].dead) {
            // Off the panel's stream paths, so no lease rewrites it: the server answers 404.
            QUrl gone(chosen.url);
            gone.setPath(QStringLiteral("/gone/stream.ts"));
            chosen.url = gone.toString();
            chosen.streamId = {};
        }
        if (m_stops[index].stall) {
            // The demo server's stream of the same number that goes quiet after its first seconds.
            QUrl stalling(chosen.url);
            stalling.setPath(QStringLiteral("/stall/%1.ts").arg(QFileInfo(stalling.path()).completeBaseName()));
            chosen.url = stalling.toString();
            chosen.streamId = {};
        }
        if (m_stops[index].mini) {
            container.notifier(miniPlayerProvider)->show(chosen);
            if (Router *router = m_app->router())
                router->go(m_stops[index].path);
        } else if (Router *router = m_app->router()) {
            router->go(routes::play, chosen);
        }
        settle(index);
    }

    // "/play@episode": an episode of an Emby or Jellyfin series, whose chapters give the skip layers.
    QCoro::Task<> playFirstEpisode(qsizetype index)
    {
        const QPointer<ScreenshotTour> self(this);
        ProviderContainer &container = m_watch.container();
        const SeriesEntries series = co_await container.readAsync(allSeriesProvider);
        const auto found = std::find_if(series.cbegin(), series.cend(), [](const SeriesEntry &e) {
            return e.provider && (e.provider->kind == ProviderKind::emby || e.provider->kind == ProviderKind::jellyfin);
        });
        if (!self || found == series.cend())
            throw Exception(QStringLiteral("no media-server series"));
        const SeriesEntry entry = *found;
        const SeriesDetailKey key{entry.provider, entry.item};
        const SeriesDetail detail = co_await container.readAsync(seriesDetailProvider(key));
        if (!self || !m_app || detail.isEmpty() || detail.seasons().first().second.isEmpty())
            throw Exception(QStringLiteral("the series has no episodes"));
        if (Router *router = m_app->router())
            router->go(routes::play, episodeChannel(*entry.provider, entry.item, detail.seasons().first().second.first()));
        settle(index);
    }

    // "@first-film" and "@first-series": the page of the library's first film or series, over the root.
    QCoro::Task<> pushFirstTitle(qsizetype index)
    {
        const QPointer<ScreenshotTour> self(this);
        ProviderContainer &container = m_watch.container();
        std::any argument;
        if (m_stops[index].firstFilm) {
            const MovieEntries films = co_await container.readAsync(allMoviesProvider);
            if (!self || films.isEmpty())
                throw Exception(QStringLiteral("the library has no films"));
            argument = MovieDetailKey{films.first().provider, films.first().item};
        } else {
            const SeriesEntries series = co_await container.readAsync(allSeriesProvider);
            if (!self || series.isEmpty())
                throw Exception(QStringLiteral("the library has no series"));
            argument = SeriesDetailKey{series.first().provider, series.first().item};
        }
        if (!m_app)
            co_return;
        if (Router *router = m_app->router())
            router->push(m_stops[index].path, std::move(argument));
        settle(index);
    }

    // Pauses the shown player at the position once its stream is open.
    void seekShownPlayer(qint64 positionMs, int attempts = 40)
    {
        if (!m_window)
            return;
        const QList<PlayerScreen *> pages = m_window->findChildren<PlayerScreen *>();
        PlayerScreen *page = pages.isEmpty() ? nullptr : pages.last();
        if (page && page->playback().player() && page->playback().player()->state().duration.count() > 0) {
            page->playback().player()->pause();
            page->playback().player()->seek(std::chrono::milliseconds(positionMs));
            return;
        }
        if (attempts > 0)
            QTimer::singleShot(250, this, [this, positionMs, attempts] { seekShownPlayer(positionMs, attempts - 1); });
    }

    // Clicks the stop's points one settle apart, then takes the picture one settle after the last.
    void settle(qsizetype index)
    {
        const Stop &stop = m_stops[index];
        // A stream needs a few seconds to show its first frame on a busy machine.
        const bool streams = stop.path == QLatin1String(routes::play.path) || stop.mini;
        const int wait = streams ? std::max(m_settleMs, 4000) : m_settleMs;
        const int lead = stop.moment ? wait - m_settleMs : 0;
        for (qsizetype i = 0; i < stop.clicks.size(); ++i) {
            QTimer::singleShot(lead + int(i + 1) * m_settleMs, this, [this, index, i] { act(m_stops[index].clicks[i]); });
        }
        const int settle = lead + int(stop.clicks.size()) * m_settleMs + (stop.moment ? m_settleMs : wait);
        QTimer::singleShot(settle, this, [this, index] {
            if (!m_window)
                return;
            const Stop &shot = m_stops[index];
            QDir().mkpath(QFileInfo(shot.file).absolutePath());
            if (picture().save(shot.file))
                qInfo("screenshot tour: %s", qPrintable(shot.file));
            else
                qWarning("screenshot tour: could not write %s", qPrintable(shot.file));
            if (const std::optional<PlexAccount> relink = std::exchange(m_plexToRelink, std::nullopt)) {
                m_watch.run(m_watch.container().notifier(plexAccountProvider)->setToken(*relink->token, relink->email),
                            [](const QString &why) { qWarning("screenshot tour: relinking Plex failed: %s", qPrintable(why)); });
            }
            if (const QString lost = std::exchange(m_lostPlaylistId, QString()); !lost.isEmpty()) {
                for (QDialog *dialog : m_window->findChildren<QDialog *>())
                    dialog->reject();
                m_watch.run(m_watch.container().notifier(providersProvider)->remove(lost),
                            [](const QString &why) { qWarning("screenshot tour: removing the lost playlist failed: %s", qPrintable(why)); });
            }
            if (std::exchange(m_signedInForStop, false)) {
                m_watch.run(m_watch.container().notifier(authProvider)->signOut(),
                            [](const QString &why) { qWarning("screenshot tour: sign-out failed: %s", qPrintable(why)); });
            }
            visit(index + 1);
        });
    }

    // The window, with the dialogs open over it drawn where they stand (they are windows of their own).
    [[nodiscard]] QPixmap picture() const
    {
        QPixmap shot = m_window->grab();
        QPainter painter(&shot);
        for (QDialog *dialog : m_window->findChildren<QDialog *>()) {
            if (!dialog->isVisible() || !dialog->isWindow())
                continue;
            QPoint at = dialog->geometry().topLeft() - m_window->geometry().topLeft();
            if (!shot.rect().contains(QRect(at, dialog->size())))
                at = QPoint((shot.width() - dialog->width()) / 2, (shot.height() - dialog->height()) / 2);
            painter.drawPixmap(at, dialog->grab());
        }
        return shot;
    }

    // Picks the current profile on the launch picker, as its user would; true while the picker is up.
    bool passLaunchPicker()
    {
        if (m_app->shell() != VelmoraApp::Shell::LaunchPicker)
            return false;
        for (QDialog *dialog : m_window->findChildren<QDialog *>())
            dialog->reject();
        if (auto *picker = m_app->findChild<LaunchPicker *>())
            picker->screen()->activate(m_app->container().read(currentProfileIdProvider));
        return true;
    }

    [[nodiscard]] std::shared_ptr<const IptvProvider> firstSource() const
    {
        const auto sources = m_app->container().read(providersProvider).valueOr({});
        return sources.isEmpty() ? nullptr : sources.first();
    }

    void act(const Stop::Action &action)
    {
        if (action.seekMs) {
            seekShownPlayer(*action.seekMs);
            return;
        }
        if (!action.focus.isEmpty() || action.key) {
            actOnFocus(action);
            return;
        }
        if (action.text.isEmpty()) {
            click(action);
            return;
        }
        // The window under Xvfb is never active, so the text goes to the text field last clicked.
        if (auto *plain = qobject_cast<QPlainTextEdit *>(m_lastClicked.data()))
            plain->insertPlainText(action.text);
        else if (auto *line = qobject_cast<QLineEdit *>(m_lastClicked.data()))
            line->insert(action.text);
    }

    void actOnFocus(const Stop::Action &action)
    {
        if (!m_window)
            return;
        // Focus shows only in the active window, which Xvfb never makes one by itself; an open dialog
        // is the window its user would be typing in.
        QWidget *active = m_window;
        for (QDialog *dialog : m_window->findChildren<QDialog *>())
            if (dialog->isVisible() && dialog->isWindow())
                active = dialog;
        QApplication::setActiveWindow(active);
        if (!action.focus.isEmpty()) {
            for (QWidget *w : m_window->findChildren<QWidget *>(action.focus)) {
                if (w->isVisible()) {
                    w->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
            return;
        }
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_window.data();
        // "!key=Ctrl+K" keeps its modifiers.
        const QKeyCombination chord = QKeyCombination::fromCombined(action.key);
        QKeyEvent press(QEvent::KeyPress, chord.key(), chord.keyboardModifiers());
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, chord.key(), chord.keyboardModifiers());
        QCoreApplication::sendEvent(target, &release);
    }

    // The shown control the action names; the topmost (last made) one when several answer.
    [[nodiscard]] QWidget *findControl(const Stop::Action &action) const
    {
        const QList<QWidget *> named = m_window->findChildren<QWidget *>(action.control);
        for (auto it = named.crbegin(); it != named.crend(); ++it) {
            QWidget *w = *it;
            if (!w->isVisible())
                continue;
            if (auto *tabs = qobject_cast<QTabWidget *>(w))
                return tabs->tabBar();
            if (answersTo(w, action.label))
                return w;
        }
        return nullptr;
    }

    void click(const Stop::Action &action)
    {
        if (!m_window)
            return;
        QWidget *control = findControl(action);
        if (!control) {
            qWarning("screenshot tour: no shown control named %s%s%s", qPrintable(action.control),
                     action.label.isEmpty() ? "" : ":", qPrintable(action.label));
            return;
        }
        QPoint local = action.inside.value_or(control->rect().center());
        if (auto *tabs = qobject_cast<QTabBar *>(control)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == action.label)
                    local = tabs->tabRect(i).center();
        }
        pressAt(control, local);
    }

    void pressAt(QWidget *control, const QPoint &local)
    {
        QPointer<QWidget> target = control->childAt(local) ? control->childAt(local) : control;
        const QPoint windowPos = control->mapTo(m_window, local);
        const QPointF at(target->mapFrom(m_window, windowPos));
        const QPointF global = target->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, {}, {});
        if (target)
            QCoreApplication::sendEvent(target, &release);
        // A sent press does not move focus as a real one does; a later "!type" needs it on the field.
        for (QWidget *w = target; w; w = w->parentWidget()) {
            if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)) {
                w->setFocus(Qt::MouseFocusReason);
                m_lastClicked = w;
                break;
            }
        }
    }

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_lastClicked;
    QPointer<VelmoraApp> m_app;
    QList<Stop> m_stops;
    int m_settleMs;
    QElapsedTimer m_sinceStart;
    QSize m_ownSize;
    bool m_signedInForStop = false;
    QString m_lostPlaylistId;
    std::optional<PlexAccount> m_plexToRelink;
    Watch m_watch;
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

std::vector<ProviderOverride> demoSessionOverrides()
{
    const QString demo = qEnvironmentVariable("VELMORA_DEMO_URL");
    if (demo.isEmpty())
        return {};
    // The Plex account service is a process-wide setting rather than a provider; the demo server answers as it.
    PlexClient::setServices({demo, demo, demo, QStringLiteral("Plex"), demo + QStringLiteral("/link")});
    std::vector<ProviderOverride> overrides{
        aiServiceConfigProvider.overrideWithValue(AiServiceConfig{demo + QStringLiteral("/ai"), QStringLiteral("demo-key")}),
        tmdbServiceConfigProvider.overrideWithValue(
            TmdbServiceConfig{demo + QStringLiteral("/tmdb"), demo + QStringLiteral("/tmdb"), QStringLiteral("demo-tmdb-key")})};
    // The product never turns television mode on; a demo run shows the television hub with --tv.
    if (qEnvironmentVariableIntValue("VELMORA_DEMO_TV") == 1)
        overrides.push_back(isTvModeProvider.overrideWithValue(true));
    return overrides;
}

}  // namespace velmora
