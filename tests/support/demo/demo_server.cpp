/*
 * Serves the demo's HTTP endpoints, most as registered routes and the endless streams by writing
 * to the socket. The constructor loads the media before it registers routes, since several of them
 * copy the clip. Each request enters handleRequest, which takes over looping and stalling streams
 * it can serve and hands the rest to the base class. Account paths find their lineup through
 * lineupForAccount, where a null lineup means a 401, while the plain playlist's paths use the
 * small lineup without credentials.
 */
#include "demo_server.h"
#include "fake_ai_server.h"

#include "demo_guide.h"
#include "demo_logos.h"
#include "demo_panel.h"
#include "demo_playlist.h"

#include <QHttpServerRequest>
#include <QRegularExpression>

namespace velmora::demo {

namespace {

using test::CapturedRequest;
using test::FakeReply;

// /live/<user>/<password>/<id>.<ext>; the credentials are whole path segments, as panels expect.
const QRegularExpression &livePath()
{
    // The route and handleRequest both read the captures by number: user 1, password 2, channel id
    // 3, extension 4. A group added in front would shift them all. For
    // "/live/demo/demo-pass/12.ts" they are demo, demo-pass, 12 and ts.
    static const QRegularExpression pattern(QStringLiteral("^/live/([^/]+)/([^/]+)/(\\d+)\\.(ts|m3u8)$"));
    return pattern;
}

// A plain stream that stops after its first seconds (the player's buffering and stall handling).
const QRegularExpression &stallingStreamPath()
{
    static const QRegularExpression pattern(QStringLiteral("^/stall/(\\d+)\\.ts$"));
    return pattern;
}

const QRegularExpression &plainStreamPath()
{
    static const QRegularExpression pattern(QStringLiteral("^/stream/(\\d+)\\.ts$"));
    return pattern;
}

// Why a stream request is refused, or nothing when it may be served.
std::optional<FakeReply> refusal(const DemoLineup *lineup, int streamId)
{
    // The null check has to precede the channel lookup, which dereferences the lineup. It also
    // means an unknown account gets 401 whether or not the channel exists.
    if (!lineup)
        return FakeReply::text("Invalid credentials", 401);
    if (!lineup->channel(streamId))
        return FakeReply::text("No such stream", 404);
    return std::nullopt;
}

FakeReply noMedia()
{
    return FakeReply::text("The demo media was not made", 503);
}

// Runs answer only for a known account, before returning, so callers may pass a lambda that
// captures their locals by reference.
FakeReply accountOnly(const CapturedRequest &request,
                      const std::function<FakeReply(const DemoLineup &, const QString &, const QString &)> &answer)
{
    const QString user = request.queryValue(QStringLiteral("username"));
    const QString password = request.queryValue(QStringLiteral("password"));
    const DemoLineup *lineup = lineupForAccount(user, password);
    if (!lineup)
        return FakeReply::text("Invalid credentials", 401);
    return answer(*lineup, user, password);
}

}  // namespace

FakeReply DemoServer::hlsPlaylist(const QString &segmentPrefix) const
{
    // Without this check a client would get status 200 with an empty body, as livePlaylist returns
    // nothing until the media is ready.
    if (!m_streams.isReady())
        return noMedia();
    return FakeReply::text(m_streams.livePlaylist(segmentPrefix), 200, "application/vnd.apple.mpegurl");
}

QString DemoServer::defaultMediaDir()
{
    return QStringLiteral(VELMORA_DEMO_MEDIA_DIR);
}

DemoServer::DemoServer(quint16 port, const QString &mediaDir, QObject *parent)
    : FakeServer(parent, port)
    , m_streams(mediaDir)
{
    // Runs in the body, after the base class has its port and m_streams its clip, because the
    // routes copy both the server's URL and the clip.
    addRoutes();
}

void DemoServer::addRoutes()
{
    // Handlers outlive this function, so they capture the base URL by value.
    const QString base = url();
    // The helpers stay alive as members: DemoUpdates, for one, owns the https server its download
    // link points to, which would go away with it.
    m_mediaServers = std::make_unique<DemoMediaServers>(*this, m_streams.clip(), m_streams.clipSeconds());
    m_updates = std::make_unique<DemoUpdates>(*this);
    m_tmdb = std::make_unique<DemoTmdb>(*this);
    on("GET", "/player_api.php", [base](const CapturedRequest &r) { return panelReply(r, base); });
    test::serveFakeAi(*this, QStringLiteral("/ai"), QStringLiteral("An easy evening of headlines, weather and a late film."),
                      &test::FakeAiServer::vectorOf);
    on("GET", "/get.php", [base](const CapturedRequest &r) {
        return accountOnly(r, [&](const DemoLineup &lineup, const QString &user, const QString &password) {
            return FakeReply::text(accountPlaylist(lineup, base, user, password), 200, "audio/x-mpegurl");
        });
    });
    on("GET", "/xmltv.php", [base](const CapturedRequest &r) {
        return accountOnly(r, [&](const DemoLineup &lineup, const QString &, const QString &) {
            // The clock is read on each request, so a server left running does not keep answering
            // with the guide of its start time.
            return FakeReply::text(guideXml(lineup, base, QDateTime::currentDateTimeUtc()), 200, "application/xml");
        });
    });
    on("GET", "/playlist.m3u", [base](const CapturedRequest &) {
        return FakeReply::text(plainPlaylist(smallLineup(), base), 200, "audio/x-mpegurl");
    });
    // The same playlist from a server slow to answer: the add form's check while it waits.
    on("GET", "/slow/playlist.m3u", [base](const CapturedRequest &) {
        return FakeReply::text(plainPlaylist(smallLineup(), base), 200, "audio/x-mpegurl").after(std::chrono::seconds(20));
    });
    on("GET", "/epg.xml", [base](const CapturedRequest &) {
        return FakeReply::text(guideXml(smallLineup(), base, QDateTime::currentDateTimeUtc()), 200, "application/xml");
    });
    on("GET", "/logos/*", [](const CapturedRequest &r) {
        static const QRegularExpression pattern(QStringLiteral("^/logos/(\\d+)\\.png$"));
        // Logos are drawn on first request and kept by channel id for the life of the process,
        // shared by every DemoServer in it. Only ids found in a lineup get this far, so the cache
        // cannot outgrow the channels.
        static QHash<int, QByteArray> drawn;
        const auto match = pattern.match(r.path);
        // A path of another shape becomes id 0 and goes through the same lookup as a real id.
        const int id = match.hasMatch() ? match.captured(1).toInt() : 0;
        // The small lineup is asked first, so it decides the logo of an id that both lineups hold.
        const DemoChannel *channel = smallLineup().channel(id);
        if (!channel)
            channel = largeLineup().channel(id);
        if (!channel)
            return FakeReply::withStatus(404);
        auto it = drawn.find(id);
        if (it == drawn.end())
            it = drawn.insert(id, logoPng(*channel));
        return FakeReply::text(*it, 200, "image/png").withHeader("Cache-Control", "max-age=86400");
    });
    // /hls/<id>/index.m3u8 and /hls/<id>/<sequence>.ts
    on("GET", "/hls/*", [this](const CapturedRequest &r) {
        // Skipping empty parts drops the one before the leading slash: "/hls/12/7.ts" gives hls,
        // 12 and 7.ts.
        const QStringList parts = r.path.split(u'/', Qt::SkipEmptyParts);
        if (parts.size() != 3 || !(smallLineup().channel(parts[1].toInt()) || largeLineup().channel(parts[1].toInt())))
            return FakeReply::withStatus(404);
        if (parts[2] == QLatin1String("index.m3u8"))
            return hlsPlaylist(QStringLiteral("/hls/%1/").arg(parts[1]));
        bool isNumber = false;
        // "7.ts" loses its last three characters and parses as 7. For "x.ts" or another extension
        // isNumber stays false, the data stays empty and the answer is 404; a negative number ends
        // the same way, through segment().
        const qint64 sequence =
            parts[2].endsWith(QLatin1String(".ts")) ? parts[2].chopped(3).toLongLong(&isNumber) : -1;
        const QByteArray data = isNumber ? m_streams.segment(sequence) : QByteArray();
        return data.isEmpty() ? FakeReply::withStatus(404) : FakeReply::text(data, 200, "video/mp2t");
    });
    on("GET", "/live/*", [this](const CapturedRequest &r) {
        const auto live = livePath().match(r.path);
        if (!live.hasMatch())
            return FakeReply::withStatus(404);
        // handleRequest passes a refused request on without saying why, so the reason is worked
        // out again here.
        if (auto refused = refusal(lineupForAccount(live.captured(1), live.captured(2)), live.captured(3).toInt()))
            return *refused;
        // The playlist points to the /hls/ paths, whose segments are served without the account's
        // credentials.
        if (live.captured(4) == QLatin1String("m3u8"))
            return hlsPlaylist(QStringLiteral("/hls/%1/").arg(live.captured(3)));
        return noMedia();  // handleRequest streams it otherwise
    });
    // Films and episodes play the clip as a file.
    for (const char *kind : {"/movie/*", "/series/*"}) {
        // The captured clip is an implicitly shared QByteArray, so the handlers hold references to
        // one buffer, not copies of the media.
        on("GET", QString::fromLatin1(kind), [clip = m_streams.clip()](const CapturedRequest &r) {
            static const QRegularExpression pattern(QStringLiteral("^/(?:movie|series)/([^/]+)/([^/]+)/\\d+\\.\\w+$"));
            const auto match = pattern.match(r.path);
            if (!match.hasMatch())
                return FakeReply::withStatus(404);
            // Only the account is checked. The number in the path is not looked up, so every film
            // or episode id plays the same clip.
            if (!lineupForAccount(match.captured(1), match.captured(2)))
                return FakeReply::text("Invalid credentials", 401);
            return FakeServer::fileReply(r, clip, "video/mp2t");
        });
    }
    // Catch-up plays the clip as a file, which players may seek in.
    on("GET", "/timeshift/*", [clip = m_streams.clip()](const CapturedRequest &r) {
        // The duration and start time must have the right shape but are not captured, as the same
        // clip plays for every programme. The captures are user, password and channel id.
        static const QRegularExpression pattern(
            QStringLiteral("^/timeshift/([^/]+)/([^/]+)/\\d+/\\d{4}-\\d\\d-\\d\\d:\\d\\d-\\d\\d/(\\d+)\\.ts$"));
        const auto match = pattern.match(r.path);
        if (!match.hasMatch())
            return FakeReply::withStatus(404);
        if (auto refused = refusal(lineupForAccount(match.captured(1), match.captured(2)), match.captured(3).toInt()))
            return *refused;
        return FakeServer::fileReply(r, clip, "video/mp2t");
    });
}

// Returns true once a stream has taken over the socket, since its body is written there directly
// and not as a FakeReply.
bool DemoServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString path = request.url().path();
    const bool head = request.method() == QHttpServerRequest::Method::Head;
    if (const auto live = livePath().match(path); live.hasMatch()) {
        const DemoLineup *lineup = lineupForAccount(live.captured(1), live.captured(2));
        const int id = live.captured(3).toInt();
        if (!refusal(lineup, id) && live.captured(4) == QLatin1String("ts") && m_streams.isReady()) {
            m_streams.startLoop(socket, head);
            return true;
        }
    } else if (const auto stalling = stallingStreamPath().match(path); stalling.hasMatch()) {
        // Plain streams exist only for the small lineup, the one that /playlist.m3u lists.
        if (smallLineup().channel(stalling.captured(1).toInt()) && m_streams.isReady()) {
            m_streams.startStalling(socket, kStallAfterSeconds);
            return true;
        }
    } else if (const auto plain = plainStreamPath().match(path); plain.hasMatch()) {
        if (smallLineup().channel(plain.captured(1).toInt()) && m_streams.isReady()) {
            m_streams.startLoop(socket, head);
            return true;
        }
    }
    return FakeServer::handleRequest(request, socket);
}

}  // namespace velmora::demo
