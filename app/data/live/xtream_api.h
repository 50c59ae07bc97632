#pragma once

#include "data/channel.h"
#include "data/live/xtream_credentials.h"
#include "data/live/xtream_live_lists.h"
#include "platform/net/http_client.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <utility>

namespace velmora {

// The Xtream Codes player API of one account. Each user makes its own for the work at hand; nothing is
// cached and nothing is retried, so every failure reaches the caller: HttpException for the network and
// refused statuses, Exception for malformed JSON, TooManyEntries for a live list past kMaxLineupEntries,
// ProgrammingError for a reply of the wrong shape.
// Requests need nothing of the object once started, so it may be destroyed while they run.
class XtreamApi
{
public:
    // 15 s to connect, 30 s of silence while waiting for or reading a reply, replies up to 100 MB; 2xx only.
    // A call takes at most 60 s in all, the live, film and series lists 10 minutes.
    [[nodiscard]] static HttpOptions defaultHttpOptions();

    // Other options only for tests that cannot wait out the real time-outs.
    explicit XtreamApi(XtreamCredentials credentials, HttpOptions options = defaultHttpOptions());

    [[nodiscard]] const XtreamCredentials &credentials() const { return m_credentials; }

    // Any JSON object, even one without "user_info" (the caller judges it); anything else fails with
    // "Unexpected account response".
    [[nodiscard]] QCoro::Task<QJsonObject> accountInfo() const;
    [[nodiscard]] QCoro::Task<QJsonArray> liveCategories() const;
    [[nodiscard]] QCoro::Task<QJsonArray> liveStreams() const;
    [[nodiscard]] QCoro::Task<QJsonArray> vodStreams() const;
    [[nodiscard]] QCoro::Task<QJsonArray> series() const;
    [[nodiscard]] QCoro::Task<QJsonObject> seriesInfo(qint64 seriesId) const;

    // The two live lists read straight into records: big line-ups would not fit a JSON tree in time.
    [[nodiscard]] QCoro::Task<xtream::CategoryNames> liveCategoryNames() const;
    [[nodiscard]] QCoro::Task<LineUp> liveChannels(QString providerId, xtream::CategoryNames categoryNames) const;

    // The body of a reply as it came, for readers that map it straight into records. The request ends
    // when cancel fires.
    [[nodiscard]] QCoro::Task<QByteArray> replyBody(const QString &action,
                                                    const QList<std::pair<QString, QString>> &extra = {},
                                                    std::optional<CancelToken> cancel = std::nullopt) const
    {
        return call(action, extra, std::move(cancel));
    }

private:
    // GET <base>/player_api.php with username, password, then action when given, then extra, in order.
    [[nodiscard]] QCoro::Task<QByteArray> call(const QString &action = {},
                                               const QList<std::pair<QString, QString>> &extra = {},
                                               std::optional<CancelToken> cancel = std::nullopt) const;

    XtreamCredentials m_credentials;
    HttpClient m_http;
};

}  // namespace velmora
