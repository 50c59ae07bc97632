#include "data/live/xtream_api.h"

#include "data/live/live_lists_background.h"
#include "data/live/xtream_reply.h"

#include <chrono>

namespace velmora {

using namespace std::chrono_literals;

namespace {

QCoro::Task<QByteArray> bodyOf(QCoro::Task<HttpResponse> request)
{
    HttpResponse response = co_await std::move(request);
    co_return std::move(response.body);
}

QCoro::Task<QJsonArray> listOf(QCoro::Task<QByteArray> reply, QString action)
{
    const QByteArray body = co_await std::move(reply);
    co_return xtream::listFromReply(body, action);
}

QCoro::Task<QJsonObject> accountOf(QCoro::Task<QByteArray> reply)
{
    const QByteArray body = co_await std::move(reply);
    co_return xtream::accountInfoFromReply(body);
}

QCoro::Task<QJsonObject> seriesInfoOf(QCoro::Task<QByteArray> reply)
{
    const QByteArray body = co_await std::move(reply);
    co_return xtream::seriesInfoFromReply(body);
}

QCoro::Task<xtream::CategoryNames> categoryNamesOf(QCoro::Task<QByteArray> reply)
{
    QByteArray body = co_await std::move(reply);
    co_return co_await xtream::categoryNamesInBackground(std::move(body));
}

QCoro::Task<LineUp> channelsOf(QCoro::Task<QByteArray> reply, QString providerId,
                               xtream::CategoryNames categoryNames, XtreamCredentials credentials)
{
    QByteArray body = co_await std::move(reply);
    co_return co_await xtream::liveChannelsInBackground(std::move(body), std::move(categoryNames),
                                                        std::move(providerId), std::move(credentials));
}

// The big lists take minutes on a slow line; every other call is a small panel answer, due within the
// client's own deadline.
RequestOptions requestFor(const QString &action)
{
    RequestOptions request;
    if (action == QLatin1String("get_live_streams") || action == QLatin1String("get_vod_streams")
        || action == QLatin1String("get_series"))
        request.deadline = kListDeadline;
    if (action.startsWith(QLatin1String("get_")))
        request.expectedDocument = QStringLiteral("list");
    return request;
}

}  // namespace

HttpOptions XtreamApi::defaultHttpOptions()
{
    // The live and film lists of the biggest line-ups run to tens of MB.
    return HttpOptions{.connectTimeout = 15s, .receiveTimeout = 30s, .maxBodyBytes = 100'000'000};
}

XtreamApi::XtreamApi(XtreamCredentials credentials, HttpOptions options)
    : m_credentials(std::move(credentials))
    , m_http(std::move(options))
{
}

QCoro::Task<QByteArray> XtreamApi::call(const QString &action, const QList<std::pair<QString, QString>> &extra,
                                        std::optional<CancelToken> cancel) const
{
    RequestOptions request = requestFor(action);
    request.cancel = std::move(cancel);
    return bodyOf(m_http.get(m_credentials.playerApiUrl(action, extra).toString(QUrl::FullyEncoded),
                             std::move(request)));
}

QCoro::Task<QJsonObject> XtreamApi::accountInfo() const
{
    return accountOf(call());
}

QCoro::Task<QJsonArray> XtreamApi::liveCategories() const
{
    const QString action = QStringLiteral("get_live_categories");
    return listOf(call(action), action);
}

QCoro::Task<QJsonArray> XtreamApi::liveStreams() const
{
    const QString action = QStringLiteral("get_live_streams");
    return listOf(call(action), action);
}

QCoro::Task<QJsonArray> XtreamApi::vodStreams() const
{
    const QString action = QStringLiteral("get_vod_streams");
    return listOf(call(action), action);
}

QCoro::Task<QJsonArray> XtreamApi::series() const
{
    const QString action = QStringLiteral("get_series");
    return listOf(call(action), action);
}

QCoro::Task<QJsonObject> XtreamApi::seriesInfo(qint64 seriesId) const
{
    return seriesInfoOf(
        call(QStringLiteral("get_series_info"), {{QStringLiteral("series_id"), QString::number(seriesId)}}));
}

QCoro::Task<xtream::CategoryNames> XtreamApi::liveCategoryNames() const
{
    return categoryNamesOf(call(QStringLiteral("get_live_categories")));
}

QCoro::Task<LineUp> XtreamApi::liveChannels(QString providerId, xtream::CategoryNames categoryNames) const
{
    return channelsOf(call(QStringLiteral("get_live_streams")), std::move(providerId), std::move(categoryNames),
                      m_credentials);
}

}  // namespace velmora
