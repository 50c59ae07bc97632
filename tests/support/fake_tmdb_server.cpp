/*
 * Answers film and series requests from one in-memory list of JSON results. The constructor
 * registers a single wildcard GET route that leads to handle(), which strips the prefix and passes
 * the request to the images, the searches or the similar films. Adding and editing results changes
 * that shared list, and each answer is built from it when the request arrives, so a change takes
 * effect from the next request on.
 */
#include "fake_tmdb_server.h"

#include <QJsonArray>

namespace velmora::test {

namespace {

const QByteArray kInvalidKey =
    R"({"status_code":7,"status_message":"Invalid API key: You must be granted a valid key.","success":false})";

// For id 600 and "poster" this gives "/poster-600.png". image() finds the result again by the
// "-600.png" ending, so the two must change together.
QString imageFile(qint64 id, const char *kind)
{
    return QStringLiteral("/%1-%2.png").arg(QLatin1String(kind)).arg(id);
}

}  // namespace

FakeTmdbService::FakeTmdbService(FakeServer &http, QString prefix, QString key)
    : m_http(http)
    , m_prefix(std::move(prefix))
    , m_key(std::move(key))
{
    // The route captures this object, so the service must live as long as the server may still
    // receive requests.
    m_http.on("GET", m_prefix + QStringLiteral("/*"), [this](const CapturedRequest &request) { return handle(request); });
}

qint64 FakeTmdbService::addMovie(const QString &title, int year)
{
    // Films and series draw from one counter, so an id names one result across both kinds;
    // setFields() and image() rely on that and look up by id alone.
    const qint64 id = m_nextId++;
    m_results.append({{QStringLiteral("id"), id},
                      {QStringLiteral("media_type"), QStringLiteral("movie")},
                      {QStringLiteral("title"), title},
                      {QStringLiteral("release_date"), QStringLiteral("%1-06-01").arg(year)},
                      {QStringLiteral("poster_path"), imageFile(id, "poster")},
                      {QStringLiteral("backdrop_path"), imageFile(id, "backdrop")},
                      {QStringLiteral("overview"), QStringLiteral("The story of ") + title + u'.'},
                      {QStringLiteral("vote_average"), 7.4}});
    return id;
}

qint64 FakeTmdbService::addShow(const QString &name, int year)
{
    const qint64 id = m_nextId++;
    m_results.append({{QStringLiteral("id"), id},
                      {QStringLiteral("media_type"), QStringLiteral("tv")},
                      {QStringLiteral("name"), name},
                      {QStringLiteral("first_air_date"), QStringLiteral("%1-09-15").arg(year)},
                      {QStringLiteral("poster_path"), imageFile(id, "poster")},
                      {QStringLiteral("backdrop_path"), imageFile(id, "backdrop")},
                      {QStringLiteral("overview"), name + QStringLiteral(", a series.")},
                      {QStringLiteral("vote_average"), 8.1}});
    return id;
}

void FakeTmdbService::setFields(qint64 id, const QJsonObject &fields)
{
    // An id that no result has changes nothing.
    for (QJsonObject &result : m_results) {
        if (result.value(QLatin1String("id")).toInteger() != id)
            continue;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (it.value().isNull())
                result.remove(it.key());
            else
                result.insert(it.key(), it.value());
        }
    }
}

void FakeTmdbService::setSimilar(qint64 id, const QList<qint64> &similarIds)
{
    // Replaces any earlier list for this id. The ids are looked up at request time, so they may be
    // added later; one without a result is left out of the answer.
    m_similar.insert(id, similarIds);
}

qsizetype FakeTmdbService::searches() const
{
    qsizetype count = 0;
    // Counts from the server's captured requests, whatever the answer was, so clearRequests() on
    // the server sets this back to zero as well.
    for (const CapturedRequest &request : m_http.requests())
        count += request.path.startsWith(m_prefix + QStringLiteral("/3/search/")) ? 1 : 0;
    return count;
}

FakeReply FakeTmdbService::handle(const CapturedRequest &request) const
{
    const QString path = request.path.mid(m_prefix.size());
    // Images come before the key check, so they load without an api_key. Both sizes give the same
    // picture, as only the last path segment is used.
    if (path.startsWith(QLatin1String("/t/p/w500/")) || path.startsWith(QLatin1String("/t/p/w1280/")))
        return image(path.section(u'/', -1));
    if (request.queryValue(QStringLiteral("api_key")) != m_key)
        return FakeReply::text(kInvalidKey, 401, "application/json;charset=utf-8");
    if (path == QLatin1String("/3/search/movie"))
        return search(request, true);
    if (path == QLatin1String("/3/search/tv"))
        return search(request, false);
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    // "/3/movie/600/similar" splits into "3", "movie", "600" and "similar", so the id is parts[2].
    // An id without a list gets a 200 with empty results, not a 404.
    if (parts.size() == 4 && parts[1] == QLatin1String("movie") && parts[3] == QLatin1String("similar")) {
        QJsonArray results;
        for (const qint64 id : m_similar.value(parts[2].toLongLong()))
            for (const QJsonObject &result : m_results)
                if (result.value(QLatin1String("id")).toInteger() == id)
                    results.append(result);
        return FakeReply::json(QJsonObject{{QStringLiteral("page"), 1}, {QStringLiteral("results"), results}});
    }
    return FakeReply::text(R"({"status_code":34,"status_message":"The resource you requested could not be found."})",
                           404, "application/json;charset=utf-8");
}

FakeReply FakeTmdbService::search(const CapturedRequest &request, bool films) const
{
    // Only the title is lowered, so the query has to arrive in lower case: "alien" finds "Aliens",
    // while "Alien" finds nothing.
    const QString query = request.queryValue(QStringLiteral("query"));
    const QString year = request.queryValue(films ? QStringLiteral("primary_release_year")
                                                  : QStringLiteral("first_air_date_year"));
    const QString titleKey = films ? QStringLiteral("title") : QStringLiteral("name");
    const QString dateKey = films ? QStringLiteral("release_date") : QStringLiteral("first_air_date");
    QJsonArray results;
    for (const QJsonObject &result : m_results) {
        if (result.value(QLatin1String("media_type")).toString() != (films ? QLatin1String("movie") : QLatin1String("tv")))
            continue;
        const QString title = result.value(titleKey).toString().toLower();
        // The year is compared as the start of the date: "1999" takes "1999-06-01". A result whose
        // date was removed is found only when no year is asked.
        if (!title.contains(query) || (!year.isEmpty() && !result.value(dateKey).toString().startsWith(year)))
            continue;
        // Works on a copy, since the stored result needs its media_type for the next search.
        QJsonObject answer = result;
        answer.remove(QStringLiteral("media_type"));
        results.append(answer);
    }
    return FakeReply::json(QJsonObject{{QStringLiteral("page"), 1},
                                       {QStringLiteral("results"), results},
                                       {QStringLiteral("total_results"), results.size()}});
}

FakeReply FakeTmdbService::image(const QString &file) const
{
    for (const QJsonObject &result : m_results) {
        const QString id = QString::number(result.value(QLatin1String("id")).toInteger());
        // The dash keeps ids apart: "poster-1600.png" ends with "600.png" but not with "-600.png".
        if (file.endsWith(u'-' + id + QStringLiteral(".png"))) {
            // Series have no title, so their name is used as the default.
            const QString title = result.value(QLatin1String("title")).toString(result.value(QLatin1String("name")).toString());
            return FakeReply::text(m_poster(title, id), 200, "image/png");
        }
    }
    return FakeReply::withStatus(404);
}

}  // namespace velmora::test
