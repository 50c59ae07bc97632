/*
 * Answers the panel's API requests. panelReply first turns the credentials into a line-up through
 * lineupForAccount, then picks the answer by the action parameter: account details when there is
 * none, live categories and streams from that line-up, and films and series that do not depend on
 * the account. The stream list is written by hand into a byte array, while the account details and
 * categories go through Qt's JSON classes. A complete stream list is kept after its first request,
 * for each account and base URL.
 */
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

// Both dates are relative to now, so the account is 30 days old and has 365 days left at each
// request. baseUrl needs an explicit port, as QUrl::port gives -1 for a URL without one.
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

void appendJsonText(QByteArray &out, const QString &text)
{
    out.append('"');
    for (const char c : text.toUtf8()) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters below; the unsigned copy prevents that.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out.append('\\').append(c);
        else if (byte < 0x20)
            out.append("\\u00").append(QByteArray::number(byte, 16).rightJustified(2, '0'));
        else
            out.append(c);
    }
    out.append('"');
}

// Written out directly rather than through QJsonObject: built that way, the 50,000-entry answer takes
// longer in an instrumented build on a busy machine than a client waits for its first byte.
QByteArray streamsJson(const DemoLineup &lineup, const QString &baseUrl, const QString &categoryFilter)
{
    QByteArray out;
    // Room for 320 bytes a channel, 16 MB for 50,000 channels, spares repeated growing and
    // copying. A longer answer still grows as needed.
    out.reserve(lineup.channels.size() * 320);
    out.append('[');
    // Counts the entries written, not the channels passed over, so a filtered answer is numbered
    // from 1 without gaps. Above 1 it also tells that an entry came before and a comma is due.
    int num = 1;
    for (const DemoChannel &channel : lineup.channels) {
        const QString category = QString::number(channel.categoryId);
        // The filter is compared as text, and one that matches no category gives an empty array.
        if (!categoryFilter.isEmpty() && category != categoryFilter)
            continue;
        if (num > 1)
            out.append(',');
        out.append("{\"num\":").append(QByteArray::number(num++)).append(",\"name\":");
        appendJsonText(out, channel.name);
        out.append(",\"stream_type\":\"live\",\"stream_id\":").append(QByteArray::number(channel.streamId));
        out.append(",\"stream_icon\":");
        const QString icon = channel.hasLogo ? baseUrl + QStringLiteral("/logos/%1.png").arg(channel.streamId) : QString();
        appendJsonText(out, icon);
        out.append(",\"epg_channel_id\":");
        if (channel.epgId.isEmpty())
            out.append("null");
        else
            appendJsonText(out, channel.epgId);
        out.append(",\"added\":\"1700000000\",\"category_id\":");
        appendJsonText(out, category);
        // The flag is derived from the day count, so the two agree: 3 days give 1 and 3, no days 0
        // and 0.
        out.append(",\"custom_sid\":\"\",\"tv_archive\":").append(channel.archiveDays > 0 ? "1" : "0");
        out.append(",\"direct_source\":\"\",\"tv_archive_duration\":").append(QByteArray::number(channel.archiveDays));
        out.append('}');
    }
    out.append(']');
    return out;
}

// For bodies that are JSON text already.
test::FakeReply jsonBytes(QByteArray body)
{
    return test::FakeReply::text(std::move(body), 200, "application/json");
}

}  // namespace

// Both accounts share one password, so the user name alone picks the line-up. The result is null
// for a refusal and must be checked before use.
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
        // An answer for one category is built anew each time: the cache key has no category in it,
        // so it must not be stored there.
        if (!category.isEmpty())
            return jsonBytes(streamsJson(*lineup, baseUrl, category));
        // The user name stands for the line-up, and the base URL belongs in the key because the
        // logo addresses contain it. Entries are not dropped, so a line-up must stay the same once
        // it has been served.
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
