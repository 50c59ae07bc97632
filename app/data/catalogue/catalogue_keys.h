#pragma once

// The keys of the catalogue's families and the library routes' arguments. Each family key has its own
// equality: what makes two look-ups the same one.

#include "data/catalogue/catalogue_records.h"
#include "data/catalogue/next_episode_request.h"

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace velmora {

// One series' seasons, and the argument of the series page. Keys made from two records of the same source
// share one detail.
struct SeriesDetailKey
{
    IptvProviderPtr provider;
    SeriesItem series;

    [[nodiscard]] QString providerId() const { return provider ? provider->id : QString(); }

    friend bool operator==(const SeriesDetailKey &a, const SeriesDetailKey &b)
    {
        return a.providerId() == b.providerId() && a.series.nativeId == b.series.nativeId
            && a.series.seriesId == b.series.seriesId;
    }
};

struct NextEpisodeResult
{
    Episode episode;
    Channel channel;
};

// The extras and similar titles of one item of one source record.
struct ItemRefKey
{
    QString nativeId;
    IptvProviderPtr provider;

    friend bool operator==(const ItemRefKey &, const ItemRefKey &) = default;
};

// The items of one collection.
struct CollectionItemsKey
{
    QString nativeId;
    QString providerId;

    friend bool operator==(const CollectionItemsKey &, const CollectionItemsKey &) = default;
};

// --- Route arguments: plain holders the pages read -------------------------------------------------------

struct MovieDetailKey
{
    IptvProviderPtr provider;
    VodItem item;
};

enum class BucketKind { genre, studio, decade };

struct BucketKey
{
    BucketKind kind = BucketKind::genre;
    QString value;  // the genre, the studio, or a decade label such as "1990s"
};

struct CollectionKey
{
    QString providerId;
    QString collectionId;
    QString name;
};

}  // namespace velmora

template <>
struct std::hash<velmora::SeriesDetailKey>
{
    std::size_t operator()(const velmora::SeriesDetailKey &key) const noexcept
    {
        return qHashMulti(0, key.providerId(), key.series.nativeId, key.series.seriesId);
    }
};

template <>
struct std::hash<velmora::ItemRefKey>
{
    std::size_t operator()(const velmora::ItemRefKey &key) const noexcept
    {
        return qHashMulti(0, key.nativeId, static_cast<const void *>(key.provider.get()));
    }
};

template <>
struct std::hash<velmora::CollectionItemsKey>
{
    std::size_t operator()(const velmora::CollectionItemsKey &key) const noexcept
    {
        return qHashMulti(0, key.nativeId, key.providerId);
    }
};
