/*
 * Talks to the Plex metadata service over HTTP for a catalogue search and for the two watchlist
 * actions. Each call builds its own client from the token it is given, so no client is kept
 * between calls. A failure that arrives as an Exception ends here as an empty list or false, which
 * means a caller cannot tell a failed search from one without matches.
 */
#include "data/servers/plex_discover.h"

#include "data/servers/server_platform.h"
#include "platform/json_values.h"

#include <QJsonArray>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// The watchlist actions carry their argument in the query string, so the PUT gets this
// default-constructed body.
const HttpBody kNoWatchlistBody;

HttpClient metadataService(const QString &token)
{
    // The request paths below begin with "/", so the base gives up one trailing slash.
    return HttpClient({.baseUrl = withoutOneTrailingSlash(PlexClient::services().metadataServiceUrl),
                       .headers = PlexDiscover::headers(token),
                       .connectTimeout = 10s,
                       .receiveTimeout = 30s});
}

}  // namespace

HttpHeaders PlexDiscover::headers(const QString &token)
{
    return {{"Accept", "application/json"},
            {"X-Plex-Token", token.toUtf8()},
            {"X-Plex-Client-Identifier", PlexClient::clientIdentifier()},
            {"X-Plex-Product", "Velmorane"}};
}

QList<PlexItem> PlexDiscover::searchResults(const QByteArray &body)
{
    QJsonDocument document;
    try {
        document = parseJson(body);
    } catch (const Exception &) {
        return {};
    }
    QList<PlexItem> items;
    const QJsonObject container = document.object().value(QLatin1String("MediaContainer")).toObject();
    for (const QJsonValue &group : container.value(QLatin1String("SearchResults")).toArray()) {
        for (const QJsonValue &result : group.toObject().value(QLatin1String("SearchResult")).toArray()) {
            // Qt's toObject() and toArray() give an empty value for a missing key or a wrong type,
            // so a reply of another shape yields no items. Metadata needs its own check, since
            // converting a missing one would add an empty item.
            const QJsonValue metadata = result.toObject().value(QLatin1String("Metadata"));
            if (metadata.isObject())
                items.append(metadata.toObject());
        }
    }
    return items;
}

QCoro::Task<QList<PlexItem>> PlexDiscover::search(QString query, QString token)
{
    const HttpClient http = metadataService(token);
    const QString path = QStringLiteral("/library/search");
    // The service is asked for at most 5 results; searchResults() itself does not shorten the
    // list.
    const RequestOptions options{.query = {{QStringLiteral("query"), query},
                                           {QStringLiteral("limit"), QStringLiteral("5")},
                                           {QStringLiteral("searchTypes"), QStringLiteral("movies,tv")}}};
    try {
        const HttpResponse reply = co_await http.get(path, options);
        co_return searchResults(reply.body);
    } catch (const Exception &) {
    }
    co_return QList<PlexItem>{};
}

QCoro::Task<bool> PlexDiscover::setWatchlist(bool add, QString ratingKey, QString token)
{
    const HttpClient http = metadataService(token);
    const QString path = add ? QStringLiteral("/actions/addToWatchlist") : QStringLiteral("/actions/removeFromWatchlist");
    const RequestOptions options{.query = {{QStringLiteral("ratingKey"), ratingKey}}};
    try {
        // Success means that the PUT finished without an Exception; its reply is not looked at.
        co_await http.put(path, kNoWatchlistBody, options);
        co_return true;
    } catch (const Exception &) {
    }
    co_return false;
}

}  // namespace velmora
