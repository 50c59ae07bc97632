/*
 * Gives the fake Plex account its watchlist and serves the posters that its items point to. The
 * rating key ties the two together: it is part of each item's thumb path, and the route takes it
 * from there to find the title to draw.
 */
#include "demo_watchlist.h"

#include "demo_media_servers.h"

#include <QHash>

namespace velmora::demo {

namespace {

QJsonObject watchlisted(const QString &title, int year, const QString &type, const QString &ratingKey)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("year"), year},
            {QStringLiteral("type"), type},
            {QStringLiteral("ratingKey"), ratingKey},
            {QStringLiteral("thumb"), QStringLiteral("/library/metadata/%1/thumb/1").arg(ratingKey)}};
}

}  // namespace

void serveDemoWatchlist(test::FakeServer &http, test::FakePlexTv &plexTv)
{
    // Rating keys must differ, as they index the titles below.
    const QList<QJsonObject> items{watchlisted(QStringLiteral("Glass Meridian"), 2022, QStringLiteral("movie"), QStringLiteral("wl-glass")),
                                   watchlisted(QStringLiteral("Arrival at Dawn"), 2019, QStringLiteral("movie"), QStringLiteral("wl-arrival")),
                                   watchlisted(QStringLiteral("Harbor Street"), 2020, QStringLiteral("show"), QStringLiteral("wl-harbor")),
                                   watchlisted(QStringLiteral("The Long Voyage"), 1999, QStringLiteral("movie"), QStringLiteral("wl-voyage"))};
    QHash<QString, QString> titles;
    for (const QJsonObject &item : items)
        titles.insert(item.value(QLatin1String("ratingKey")).toString(), item.value(QLatin1String("title")).toString());
    plexTv.setWatchlist(items);
    // The handler outlives this function, so it holds its own copy of the titles.
    http.on("GET", QStringLiteral("/library/metadata/*"), [titles](const test::CapturedRequest &request) {
        // Field 0 is the empty text before the first slash, so
        // "/library/metadata/wl-glass/thumb/1" has its key in field 3. What follows the key is not
        // checked.
        const QString key = request.path.section(u'/', 3, 3);
        if (!titles.contains(key))
            return test::FakeReply::withStatus(404);
        return test::FakeReply::text(posterPng(titles.value(key), key), 200, "image/png");
    });
}

}  // namespace velmora::demo
