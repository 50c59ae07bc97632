#include "data/catalogue/catalogue_records.h"

#include <algorithm>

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

QList<Episode> SeriesDetail::episodes(int season) const
{
    for (const Season &entry : m_seasons) {
        if (entry.first == season)
            return entry.second;
    }
    return {};
}

QList<Episode> &SeriesDetail::season(int number)
{
    for (Season &entry : m_seasons) {
        if (entry.first == number)
            return entry.second;
    }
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

QString continueKindName(ContinueKind kind)
{
    return kind == ContinueKind::movie ? QStringLiteral("movie") : QStringLiteral("episode");
}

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
    return providerId + QLatin1String(":vod:") + nativeId;
}

QString series(const QString &providerId, const QString &nativeId)
{
    return providerId + QLatin1String(":series:") + nativeId;
}

QString episode(const QString &providerId, const QString &episodeNativeId)
{
    return providerId + QLatin1String(":episode:") + episodeNativeId;
}

}  // namespace catalogue_ids

}  // namespace velmora
