#include "data/library/plex_watchlist.h"

#include "data/library/library_lists.h"
#include "data/servers/plex_account_notifier.h"
#include "data/servers/plex_client.h"
#include "data/servers/plex_discover.h"
#include "data/sources/providers_notifier.h"
#include "platform/json_values.h"
#include "platform/state/instantiate.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace velmora {

namespace {

QString matchKey(const QString &title, const std::optional<QString> &year)
{
    return title.toLower() + u'|' + year.value_or(QString());
}

std::optional<QString> nonEmptyText(const QJsonValue &value)
{
    const QString text = jsonValueAsText(value);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<QString> watchlistThumb(const QJsonValue &value, const QString &token)
{
    const std::optional<QString> path = nonEmptyText(value);
    if (!path || path->startsWith(QLatin1String("http")))
        return path;
    return PlexClient::services().metadataServiceUrl + *path + QStringLiteral("?X-Plex-Token=") + token;
}

// The walk over the reply: entries without a title and repeats of title, year and type are left out.
QList<WatchlistEntry> watchlistEntries(const QList<PlexItem> &items, const QHash<QString, VodItem> &library,
                                       const QHash<QString, SeriesItem> &shows, const QString &token)
{
    QList<WatchlistEntry> entries;
    QSet<QString> seen;
    for (const PlexItem &item : items) {
        WatchlistEntry entry;
        entry.title = jsonValueAsText(item.value(QLatin1String("title")));
        if (entry.title.isEmpty())
            continue;
        if (const std::optional<qint64> year = jsonValueAsFittingInt(item.value(QLatin1String("year"))))
            entry.year = QString::number(*year);
        const QJsonValue type = item.value(QLatin1String("type"));
        entry.type = type.isUndefined() || type.isNull() ? QStringLiteral("movie") : jsonValueAsText(type);
        entry.ratingKey = nonEmptyText(item.value(QLatin1String("ratingKey")));
        const QString identity = entry.title + u'|' + entry.year.value_or(QString()) + u'|' + entry.type;
        if (seen.contains(identity))
            continue;
        seen.insert(identity);
        entry.thumb = watchlistThumb(item.value(QLatin1String("thumb")), token);
        if (const auto match = library.constFind(matchKey(entry.title, entry.year)); match != library.constEnd())
            entry.match = *match;
        if (entry.type == QLatin1String("show"))
            if (const auto show = shows.constFind(matchKey(entry.title, entry.year)); show != shows.constEnd())
                entry.seriesMatch = *show;
        entries.append(std::move(entry));
    }
    return entries;
}

QCoro::Task<QList<WatchlistEntry>> watchlist(Ref ref)
{
    const PlexAccount account = co_await ref.watchAsync(plexAccountProvider);
    const SourceList sources = co_await ref.watchAsync(providersProvider);
    IptvProviderPtr firstPlex;
    for (const IptvProviderPtr &source : sources) {
        if (source->kind == ProviderKind::plex) {
            firstPlex = source;
            break;
        }
    }
    QString token = account.token.value_or(QString());
    if (token.isEmpty() && firstPlex)
        token = firstPlex->token.value_or(QString());
    if (token.isEmpty())
        co_return QList<WatchlistEntry>{};

    const MovieEntries films = co_await ref.watchAsync(allMoviesProvider);
    QHash<QString, VodItem> library;
    for (const MovieEntry &film : films) {
        const QString key = matchKey(film.item.title, film.item.year);
        if (!library.contains(key))
            library.insert(key, film.item);
    }
    // Series only mark and open shows: a series list that fails leaves them unmatched, nothing more.
    QHash<QString, SeriesItem> shows;
    try {
        const SeriesEntries series = co_await ref.watchAsync(allSeriesProvider);
        for (const SeriesEntry &show : series) {
            const QString key = matchKey(show.item.title, show.item.year);
            if (!shows.contains(key))
                shows.insert(key, show.item);
        }
    } catch (...) {
        // The shows stay unmatched; the films and the watchlist itself are what this list depends on.
    }
    const PlexClient client(firstPlex ? firstPlex->server.value_or(QString()) : QString(), token);
    const QList<PlexItem> items = co_await client.watchlist();
    co_return watchlistEntries(items, library, shows, token);
}

}  // namespace

const FutureProvider<QList<WatchlistEntry>> plexWatchlistProvider(watchlist, {.name = "plexWatchlistProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, QList<WatchlistEntry>);

QCoro::Task<WatchlistRemoval::Outcome> PlexWatchlistRemoval::removeFinished(QString filmId)
{
    if (!m_container)
        co_return Outcome::nothingToRemove;
    const PlexAccount account = co_await m_container->readAsync(plexAccountProvider);
    const QString token = account.token.value_or(QString());
    if (token.isEmpty() || !m_container)
        co_return Outcome::nothingToRemove;
    const QList<WatchlistEntry> entries = co_await m_container->readAsync(plexWatchlistProvider);
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const WatchlistEntry &e) { return e.match && e.match->id == filmId; });
    if (entry == entries.end() || !entry->ratingKey || entry->ratingKey->isEmpty())
        co_return Outcome::nothingToRemove;
    const bool removed = co_await PlexDiscover::setWatchlist(false, *entry->ratingKey, token);
    if (!removed)
        co_return Outcome::failed;
    if (m_container)
        m_container->invalidate(plexWatchlistProvider);
    co_return Outcome::removed;
}

}  // namespace velmora
