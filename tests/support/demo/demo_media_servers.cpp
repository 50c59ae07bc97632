#include "demo_media_servers.h"

#include "demo_chapters.h"
#include "demo_detail.h"
#include "demo_films.h"
#include "demo_watchlist.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QFontMetrics>
#include <QPainter>

namespace velmora::demo {

namespace {

test::FakeMedia demoMedia(const QByteArray &clip, double seconds)
{
    test::FakeMedia media;
    media.file = clip;
    media.fileType = "video/mp2t";
    media.container = QStringLiteral("ts");
    media.transportStream = clip;
    media.seconds = seconds;
    return media;
}

}  // namespace

QByteArray posterPng(const QString &title, const QString &id)
{
    constexpr int kWidth = 300;
    constexpr int kHeight = 450;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const int hue = int(qHash(id, 0) % 360);
        QLinearGradient fill(0, 0, 0, kHeight);
        fill.setColorAt(0, QColor::fromHsv(hue, 120, 150));
        fill.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 160, 60));
        painter.fillRect(image.rect(), fill);
        // Long titles step down in size until every word fits the width and the lines the lower half,
        // then elide: the art stays inside the poster as a real one would.
        const QRect box = image.rect().adjusted(20, kHeight / 2, -20, -60);
        constexpr int flags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap;
        QFont font;
        font.setBold(true);
        QString text = title;
        for (int size = 34; size >= 20; size -= 2) {
            font.setPixelSize(size);
            const QRect need = QFontMetrics(font).boundingRect(box, flags, title);
            if (need.width() <= box.width() && need.height() <= box.height())
                break;
        }
        const QFontMetrics metrics(font);
        if (metrics.boundingRect(box, flags, text).height() > box.height()
            || metrics.boundingRect(box, flags, text).width() > box.width())
            text = metrics.elidedText(title, Qt::ElideRight, box.width() * (box.height() / metrics.lineSpacing()) * 4 / 5);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(box, flags, text);
    }
    return test::pngOf(image);
}

DemoMediaServers::DemoMediaServers(test::FakeServer &http, const QByteArray &clip, double clipSeconds)
    : m_emby(http, QStringLiteral("/emby"), demoMedia(clip, clipSeconds))
    , m_plex(http, QStringLiteral("/plex"), demoMedia(clip, clipSeconds))
    , m_plexTv(http)
{
    m_emby.setPosterPainter(posterPng);
    const QString demoUser = m_emby.addUser(QStringLiteral("demo"), QStringLiteral("demo-pass"));
    m_emby.seedLibrary();
    addDemoFilms(m_emby);
    addDemoFilmExtras(m_emby);
    // Favourites, so the hub has films to recommend from the start.
    for (const QString &film : {QStringLiteral("Arrival at Dawn"), QStringLiteral("Quiet Engines")})
        m_emby.setFavourite(demoUser, m_emby.itemNamed(film));
    addDemoEpisodeChapters(m_emby, clipSeconds);

    m_plex.setPosterPainter(posterPng);
    m_plex.setToken(QString(kDemoPlexToken));
    m_plex.seedLibrary();
    // The Emby library's "Harbour Lights" (2018) again, as another server may spell it: one title in the
    // merged library.
    m_plex.addMovie(m_plex.sectionKey(QStringLiteral("Films")), QStringLiteral("harbour lights "), 2018, 7260);

    // The account's token opens its server too, as for the owner of a Plex server.
    m_plexTv.addAccount(QStringLiteral("demo"), QStringLiteral("demo-pass"), QString(kDemoPlexEmail),
                        QStringLiteral("demo"), QString(kDemoPlexToken));
    // Linking from Settings: the code is authorised for the demo account on the third poll, about 6 s on.
    m_plexTv.claimPinAfter(3, QString(kDemoPlexToken));
    serveDemoWatchlist(http, m_plexTv);
    m_plexTv.setResources(test::FakePlexTv::resourcesXml(QStringLiteral("Velmora Demo"), test::FakePlexServer::kMachineId,
                                                         {{http.url(QStringLiteral("/plex")), true}}));
}

}  // namespace velmora::demo
