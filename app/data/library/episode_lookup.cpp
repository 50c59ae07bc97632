#include "data/library/episode_lookup.h"

#include <QRegularExpression>

#include <algorithm>

namespace velmora {

namespace {

const QLatin1String kEpisodeMarker(":episode:");

// A number too large for an integer names no episode a server could have sent.
std::optional<int> episodeNumberIn(const QString &digits)
{
    bool ok = false;
    const int number = digits.toInt(&ok, 10);
    return ok ? std::optional<int>(number) : std::nullopt;
}

}  // namespace

std::optional<QString> episodeNativeIdOf(const QString &itemId)
{
    const qsizetype at = itemId.lastIndexOf(kEpisodeMarker);
    if (at < 0)
        return std::nullopt;
    return itemId.mid(at + kEpisodeMarker.size());
}

std::optional<Episode> findEpisode(const SeriesDetail &detail, const QString &nativeId)
{
    for (const auto &[season, episodes] : detail.seasons()) {
        for (const Episode &episode : episodes) {
            if (episode.nativeId == nativeId)
                return episode;
        }
    }
    return std::nullopt;
}

std::optional<Episode> findEpisodeByName(const SeriesDetail &detail, const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("S(\\d+)E(\\d+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<int> season = episodeNumberIn(match.captured(1));
    const std::optional<int> number = episodeNumberIn(match.captured(2));
    if (!season || !number)
        return std::nullopt;
    for (const auto &[seasonNumber, episodes] : detail.seasons()) {
        if (seasonNumber != *season)
            continue;
        for (const Episode &episode : episodes) {
            if (episode.number == *number)
                return episode;
        }
        break;
    }
    return std::nullopt;
}

QList<Episode> playOrder(const SeriesDetail &detail)
{
    QList<int> seasons = detail.seasonNumbers();
    std::sort(seasons.begin(), seasons.end());
    QList<Episode> order;
    for (int season : seasons) {
        QList<Episode> episodes = detail.episodes(season);
        std::stable_sort(episodes.begin(), episodes.end(),
                         [](const Episode &a, const Episode &b) { return a.number < b.number; });
        order += episodes;
    }
    return order;
}

std::optional<Episode> episodeAfter(const SeriesDetail &detail, const Episode &current)
{
    const QList<Episode> order = playOrder(detail);
    const auto at = std::find_if(order.cbegin(), order.cend(),
                                 [&](const Episode &e) { return e.nativeId == current.nativeId; });
    if (at == order.cend() || at + 1 == order.cend())
        return std::nullopt;
    return *(at + 1);
}

}  // namespace velmora
