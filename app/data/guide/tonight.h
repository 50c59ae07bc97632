#pragma once

#include "data/guide/epg_index.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace velmora {

// What the tonight list needs of one source: its guide and the guide channel id of each of its channels,
// in the order of its channel list.
struct TonightSource
{
    EpgIndex guide;
    QList<std::optional<QString>> channelGuideIds;
};

// One row of the tonight list: the programme and where its channel is (positions in the sources and in
// that source's channel list).
struct TonightPick
{
    EpgProgramme programme;
    qsizetype source = 0;
    qsizetype channel = 0;
};

// Whether a programme's rating may be shown under a profile's maximum rating.
using RatingAllowed = std::function<bool(const QString &rating, const QString &maxRating)>;

inline constexpr qint64 kTonightHorizonMs = 4 * 3600 * 1000;
inline constexpr qsizetype kTonightRows = 40;

// The programmes starting strictly between now and four hours on, across all sources, earliest first,
// at most 40. With a non-empty maximum rating, rated programmes that `isRatingAllowed` refuses are left
// out; unrated ones always stay.
[[nodiscard]] QList<TonightPick> pickTonight(const QList<TonightSource> &sources, const QDateTime &now,
                                             const std::optional<QString> &maxRating,
                                             const RatingAllowed &isRatingAllowed);

}  // namespace velmora
