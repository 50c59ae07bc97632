#pragma once

// One source's films, one source's series and one series' seasons, loaded once per key and cached for as
// long as the container lives. The lists are keyed by the source record itself: a rebuilt source list
// starts new loads. M3U sources have no catalogue.

#include "data/catalogue/catalogue_keys.h"
#include "data/catalogue/catalogue_progress.h"
#include "data/catalogue/catalogue_records.h"
#include "data/sources/iptv_provider.h"
#include "platform/net/cancel_token.h"
#include "platform/state/state.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace velmora {

// Any failing request or reply of the wrong shape fails the whole load; nothing partial is returned. A list
// that comes in pages is read to its end whatever total its replies state (data/servers/list_pages.h), and
// tells progress after each page but the last.
[[nodiscard]] QCoro::Task<QList<VodItem>> loadVodItems(IptvProviderPtr source, PageProgress progress = {});
[[nodiscard]] QCoro::Task<QList<SeriesItem>> loadSeriesList(IptvProviderPtr source, PageProgress progress = {});
// The series' requests end when cancel fires.
[[nodiscard]] QCoro::Task<SeriesDetail> loadSeriesDetail(SeriesDetailKey key,
                                                         std::optional<CancelToken> cancel = std::nullopt);

extern const FutureProviderFamily<IptvProviderPtr, QList<VodItem>> vodItemsProvider;
extern const FutureProviderFamily<IptvProviderPtr, QList<SeriesItem>> seriesListProvider;
extern const FutureProviderFamily<SeriesDetailKey, SeriesDetail> seriesDetailProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, QList<VodItem>);
VELMORA_DECLARE_ELEMENTS(FUTURE, QList<SeriesItem>);
VELMORA_DECLARE_ELEMENTS(FUTURE, SeriesDetail);

}  // namespace velmora
