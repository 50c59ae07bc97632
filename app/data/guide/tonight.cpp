#include "data/guide/tonight.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

struct Candidate
{
    qint64 startMs;
    qsizetype source;
    qsizetype channel;
    EpgIndex::Programmes programmes;
    qsizetype row;
};

}  // namespace

QList<TonightPick> pickTonight(const QList<TonightSource> &sources, const QDateTime &now,
                               const std::optional<QString> &maxRating, const RatingAllowed &isRatingAllowed)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 horizonMs = nowMs + kTonightHorizonMs;
    const bool limited = maxRating && !maxRating->isEmpty() && isRatingAllowed;

    std::vector<Candidate> candidates;
    for (qsizetype s = 0; s < sources.size(); ++s) {
        const TonightSource &source = sources[s];
        QHash<QString, qsizetype> channelByGuideId;  // a later channel with the same id wins
        for (qsizetype c = 0; c < source.channelGuideIds.size(); ++c) {
            if (source.channelGuideIds[c])
                channelByGuideId.insert(*source.channelGuideIds[c], c);
        }
        if (channelByGuideId.isEmpty())
            continue;
        const EpgIndex::ChannelMap channels = source.guide.byChannel();
        for (qsizetype g = 0; g < channels.size(); ++g) {
            const auto channel = channelByGuideId.constFind(channels.keyAt(g));
            if (channel == channelByGuideId.cend())
                continue;
            const EpgIndex::Programmes programmes = channels.valueAt(g);
            for (qsizetype i = 0; i < programmes.size(); ++i) {
                const qint64 startMs = programmes.startMs(i);
                if (startMs <= nowMs || startMs >= horizonMs)
                    continue;
                if (limited) {
                    const std::optional<QString> rating = programmes.rating(i);
                    if (rating && !isRatingAllowed(*rating, *maxRating))
                        continue;
                }
                candidates.push_back(Candidate{startMs, s, *channel, programmes, i});
            }
        }
    }

    const auto earlier = [](const Candidate &a, const Candidate &b) { return a.startMs < b.startMs; };
    std::stable_sort(candidates.begin(), candidates.end(), earlier);
    const auto count = std::min(qsizetype(candidates.size()), kTonightRows);
    QList<TonightPick> picks;
    picks.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const Candidate &c = candidates[std::size_t(i)];
        picks.append(TonightPick{c.programmes.at(c.row), c.source, c.channel});
    }
    return picks;
}

}  // namespace velmora
