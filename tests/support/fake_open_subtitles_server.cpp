/*
 * Registers two routes on its own FakeServer that check the key header first and then answer from
 * what the test has stored. Hits and links are read when a request comes in, so a test may add
 * them after construction. The handlers hold this object's address, so it must live as long as
 * requests can arrive.
 */
#include "fake_open_subtitles_server.h"

#include <QJsonArray>

namespace velmora::test {

FakeOpenSubtitlesServer::FakeOpenSubtitlesServer(QString apiKey)
    : m_apiKey(std::move(apiKey))
{
    m_server.on("GET", QStringLiteral("/api/v1/subtitles"), [this](const CapturedRequest &request) {
        if (request.header("Api-Key") != m_apiKey.toUtf8())
            return FakeReply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Invalid API key")}}, 401);
        QJsonArray data;
        // The query is not looked at: a search gets all hits in the order added, and total_count
        // is their number.
        for (const QJsonObject &attributes : m_hits)
            data.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("subtitle")},
                                    {QStringLiteral("attributes"), attributes}});
        return FakeReply::json(QJsonObject{{QStringLiteral("total_count"), data.size()}, {QStringLiteral("data"), data}});
    });
    m_server.on("POST", QStringLiteral("/api/v1/download"), [this](const CapturedRequest &request) {
        if (request.header("Api-Key") != m_apiKey.toUtf8())
            return FakeReply::withStatus(401);
        // A body without file_id reads as 0, which ends in 404 unless a link was set for 0.
        const qint64 fileId = request.jsonBody().value(QStringLiteral("file_id")).toInteger();
        if (!m_links.contains(fileId))
            return FakeReply::withStatus(404);
        return FakeReply::json(QJsonObject{{QStringLiteral("link"), m_links.value(fileId)},
                                           {QStringLiteral("remaining"), 99}});
    });
}

QString FakeOpenSubtitlesServer::baseUrl() const
{
    return m_server.url(QStringLiteral("/api/v1"));
}

QJsonObject FakeOpenSubtitlesServer::hit(qint64 fileId, const QString &language, const QString &release)
{
    return {{QStringLiteral("language"), language},
            {QStringLiteral("release"), release},
            {QStringLiteral("files"), QJsonArray{QJsonObject{{QStringLiteral("file_id"), fileId}}}}};
}

}  // namespace velmora::test
