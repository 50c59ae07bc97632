#include "demo_panel.h"

#include "demo_catalogue.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace velmora::demo {

namespace {

QJsonObject accountInfo(const QString &username, const QString &password, const QString &baseUrl)
{
    const QUrl base(baseUrl);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject user{
        {"username", username},
        {"password", password},
        {"message", "Welcome to the Velmorane demo panel"},
        {"auth", 1},
        {"status", "Active"},
        {"exp_date", QString::number(now + 365 * 24 * 3600)},
        {"is_trial", "0"},
        {"active_cons", "0"},
        {"created_at", QString::number(now - 30 * 24 * 3600)},
        {"max_connections", "2"},
        {"allowed_output_formats", QJsonArray{"m3u8", "ts"}},
    };
    const QJsonObject server{
        {"url", base.host()},
        {"port", QString::number(base.port())},
        {"https_port", ""},
        {"server_protocol", "http"},
        {"rtmp_port", ""},
        {"timezone", "UTC"},
        {"timestamp_now", now},
        {"time_now", QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
    };
    return QJsonObject{{"user_info", user}, {"server_info", server}};
}

QByteArray categoriesJson(const DemoLineup &lineup)
{
    QJsonArray list;
    for (const DemoCategory &category : lineup.categories)
        list.append(QJsonObject{{"category_id", QString::number(category.id)},
                                {"category_name", category.name},
                                {"parent_id", 0}});
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QByteArray streamsJson(const DemoLineup &lineup, const QString &baseUrl, const QString &categoryFilter)
{
    QJsonArray list;
    int num = 1;
    for (const DemoChannel &channel : lineup.channels) {
        const QString category = QString::number(channel.categoryId);
        if (!categoryFilter.isEmpty() && category != categoryFilter)
            continue;
        list.append(QJsonObject{
            {"num", num++},
            {"name", channel.name},
            {"stream_type", "live"},
            {"stream_id", channel.streamId},
            {"stream_icon",
             channel.hasLogo ? baseUrl + QStringLiteral("/logos/%1.png").arg(channel.streamId) : QString()},
            {"epg_channel_id", channel.epgId.isEmpty() ? QJsonValue() : QJsonValue(channel.epgId)},
            {"added", "1700000000"},
            {"category_id", category},
            {"custom_sid", ""},
            {"tv_archive", channel.archiveDays > 0 ? 1 : 0},
            {"direct_source", ""},
            {"tv_archive_duration", channel.archiveDays},
        });
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

test::FakeReply jsonBytes(QByteArray body)
{
    return test::FakeReply::text(std::move(body), 200, "application/json");
}

}  // namespace

const DemoLineup *lineupForAccount(const QString &username, const QString &password)
{
    if (password != kDemoPassword)
        return nullptr;
    if (username == kDemoUser)
        return &smallLineup();
    if (username == kLargeUser)
        return &largeLineup();
    return nullptr;
}

test::FakeReply panelReply(const test::CapturedRequest &request, const QString &baseUrl)
{
    const QString username = request.queryValue(QStringLiteral("username"));
    const QString password = request.queryValue(QStringLiteral("password"));
    const DemoLineup *lineup = lineupForAccount(username, password);
    if (!lineup)  // real panels refuse with a 200 and auth 0
        return test::FakeReply::json(QJsonObject{{"user_info", QJsonObject{{"auth", 0}}}});

    const QString action = request.queryValue(QStringLiteral("action"));
    if (action.isEmpty())
        return test::FakeReply::json(accountInfo(username, password, baseUrl));
    if (action == QLatin1String("get_live_categories"))
        return jsonBytes(categoriesJson(*lineup));
    if (action == QLatin1String("get_live_streams")) {
        const QString category = request.queryValue(QStringLiteral("category_id"));
        // The 50,000-entry answer takes a moment to write; it is the same every time.
        static QHash<QString, QByteArray> cache;
        if (!category.isEmpty())
            return jsonBytes(streamsJson(*lineup, baseUrl, category));
        const QString key = username + u'|' + baseUrl;
        auto it = cache.find(key);
        if (it == cache.end())
            it = cache.insert(key, streamsJson(*lineup, baseUrl, {}));
        return jsonBytes(*it);
    }
    if (action == QLatin1String("get_vod_streams"))
        return jsonBytes(filmsJson(baseUrl));
    if (action == QLatin1String("get_series"))
        return jsonBytes(seriesJson(baseUrl));
    if (action == QLatin1String("get_series_info"))
        return jsonBytes(seriesInfoJson(request.queryValue(QStringLiteral("series_id"))));
    // Everything else: nothing.
    return jsonBytes("[]");
}

}  // namespace velmora::demo
