#pragma once

// An OpenSubtitles-style REST service under "/api/v1" on a FakeServer: "/subtitles" answers with the
// scripted hits when the request carries the expected key (401 otherwise), "/download" with a link for a
// known file id. Tests override single routes on server() for bad replies.

#include "fake_server.h"

#include <QJsonObject>
#include <QList>
#include <QMap>

namespace velmora::test {

class FakeOpenSubtitlesServer
{
public:
    explicit FakeOpenSubtitlesServer(QString apiKey = QStringLiteral("os-key"));

    // "http://127.0.0.1:<port>/api/v1"
    [[nodiscard]] QString baseUrl() const;
    [[nodiscard]] FakeServer &server() { return m_server; }

    // One hit: its attributes as the service sends them.
    void addHit(const QJsonObject &attributes) { m_hits.append(attributes); }
    [[nodiscard]] static QJsonObject hit(qint64 fileId, const QString &language, const QString &release);
    void setLink(qint64 fileId, const QString &link) { m_links.insert(fileId, link); }

private:
    QString m_apiKey;
    FakeServer m_server;
    QList<QJsonObject> m_hits;
    QMap<qint64, QString> m_links;
};

}  // namespace velmora::test
