#pragma once

// A TMDB-like service on a FakeServer, under a path prefix: film and series search by title (lower case,
// words as given) and year, similar films, and posters and backdrops under "/t/p/w500" and "/t/p/w1280".
// A request without the key gets TMDB's 401 answer. Tests override single routes on the FakeServer.

#include "fake_media.h"
#include "fake_server.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace velmora::test {

class FakeTmdbService
{
public:
    static inline const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef");

    explicit FakeTmdbService(FakeServer &http, QString prefix = {}, QString key = kKey);
    FakeTmdbService(const FakeTmdbService &) = delete;
    FakeTmdbService &operator=(const FakeTmdbService &) = delete;

    [[nodiscard]] QString url() const { return m_http.url(m_prefix); }
    [[nodiscard]] const QString &key() const { return m_key; }
    void setPosterPainter(PosterPainter painter) { m_poster = std::move(painter); }

    // Returns the id. A film answers to the search of its lower-case title (and year, when one is asked).
    qint64 addMovie(const QString &title, int year);
    qint64 addShow(const QString &name, int year);
    // Any fields of a result, as the service sends them (a null value removes the field).
    void setFields(qint64 id, const QJsonObject &fields);
    void setSimilar(qint64 id, const QList<qint64> &similarIds);

    [[nodiscard]] qsizetype searches() const;

private:
    [[nodiscard]] FakeReply handle(const CapturedRequest &request) const;
    [[nodiscard]] FakeReply search(const CapturedRequest &request, bool films) const;
    [[nodiscard]] FakeReply image(const QString &file) const;

    FakeServer &m_http;
    QString m_prefix;
    QString m_key;
    PosterPainter m_poster = plainPoster;
    QList<QJsonObject> m_results;
    QHash<qint64, QList<qint64>> m_similar;
    qint64 m_nextId = 600;
};

}  // namespace velmora::test
