/*
 * Builds the season table of a series and the text ids and keys of catalogue items. Seasons stand
 * in a list in the order they first arrived, and a hash maps each number to its index there.
 * season(int) extends both together, and sorting moves episodes only within a season, so the
 * indexes stay right.
 */
#include "data/catalogue/catalogue_records.h"

#include <QStringBuilder>

#include <algorithm>
#include <atomic>

namespace velmora {

Channel VodItem::toChannel(const QString &url) const
{
    Channel channel;
    channel.id = id;
    channel.providerId = providerId;
    channel.name = title;
    channel.url = url;
    channel.logo = poster;
    return channel;
}

QList<int> SeriesDetail::seasonNumbers() const
{
    QList<int> numbers;
    numbers.reserve(m_seasons.size());
    for (const Season &season : m_seasons)
        numbers.append(season.first);
    return numbers;
}

namespace {

// One count for the whole process, raised by each SeasonKey comparison, including those made by
// hash look-ups. Relaxed order is enough because no other data depends on it.
std::atomic<qint64> g_seasonKeyComparisons{0};

}  // namespace

bool operator==(SeasonKey a, SeasonKey b)
{
    g_seasonKeyComparisons.fetch_add(1, std::memory_order_relaxed);
    return a.number == b.number;
}

qint64 SeriesDetail::seasonKeyComparisons()
{
    return g_seasonKeyComparisons.load(std::memory_order_relaxed);
}

// The pointer leads into the season list, so it must not be kept across a call that adds a season.
const SeriesDetail::Season *SeriesDetail::find(int number) const
{
    const auto place = m_places.constFind(SeasonKey{number});
    return place == m_places.cend() ? nullptr : &m_seasons[*place];
}

QList<Episode> SeriesDetail::episodes(int season) const
{
    const Season *entry = find(season);
    return entry ? entry->second : QList<Episode>();
}

// Creates the season when it is missing. Use the reference at once: adding another season may move
// the list's storage.
QList<Episode> &SeriesDetail::season(int number)
{
    // Episodes arrive one by one, often each in a season of its own: a scan per episode is quadratic.
    const auto place = m_places.constFind(SeasonKey{number});
    if (place != m_places.cend())
        return m_seasons[*place].second;
    // The size before the append is the new entry's index, so this has to come first: with two
    // seasons present, the third gets place 2.
    m_places.insert(SeasonKey{number}, m_seasons.size());
    m_seasons.append(Season(number, QList<Episode>()));
    return m_seasons.back().second;
}

void SeriesDetail::setSeason(int number, QList<Episode> episodes)
{
    season(number) = std::move(episodes);
}

void SeriesDetail::sortEpisodes()
{
    // Stable, so episodes that share a number keep the source's order.
    for (Season &entry : m_seasons)
        std::stable_sort(entry.second.begin(), entry.second.end(),
                         [](const Episode &a, const Episode &b) { return a.number < b.number; });
}

// Episodes 2x03, 1x01, 2x01 give season 2 with 1 and 3, then season 1; the seasons themselves are
// not sorted.
SeriesDetail SeriesDetail::bySeason(QList<Episode> episodes)
{
    SeriesDetail detail;
    for (Episode &episode : episodes) {
        const int number = episode.season;
        detail.season(number).append(std::move(episode));
    }
    detail.sortEpisodes();
    return detail;
}

QString continueKindName(ContinueKind kind)
{
    return kind == ContinueKind::movie ? QStringLiteral("movie") : QStringLiteral("episode");
}

// The series is tried before the episode, so episodes of one series share a key: source "p1" and
// series "77" give "p1:episode:77".
QString ContinueItem::key() const
{
    QString x;
    if (movie)
        x = movie->nativeId;
    else if (series)
        x = series->nativeId;
    else if (episode)
        x = episode->nativeId;
    else
        x = title;
    const QString providerId = provider ? provider->id : QString();
    return providerId + u':' + continueKindName(kind) + u':' + x;
}

namespace catalogue_ids {

QString film(const QString &providerId, const QString &nativeId)
{
    return providerId % QLatin1String(":vod:") % nativeId;
}

QString series(const QString &providerId, const QString &nativeId)
{
    return providerId % QLatin1String(":series:") % nativeId;
}

QString episode(const QString &providerId, const QString &episodeNativeId)
{
    return providerId % QLatin1String(":episode:") % episodeNativeId;
}

}  // namespace catalogue_ids

}  // namespace velmora
