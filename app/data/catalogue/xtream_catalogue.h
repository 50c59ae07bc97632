#pragma once

// The Xtream catalogue: film and series lists read straight from the reply body (panels hold hundreds of
// thousands of entries), and one series' seasons from its get_series_info reply.

#include "data/catalogue/catalogue_records.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmora::xtream {

// Malformed JSON throws Exception; a reply that is not a list of objects, or an entry whose "stream_id"
// (films) or "series_id" (series) is neither a number nor decimal text, throws ProgrammingError; an id past
// 64 bits is the reply's fault: Exception.
[[nodiscard]] QList<VodItem> vodItemsFromReply(QByteArray body, const QString &providerId);
[[nodiscard]] QList<SeriesItem> seriesItemsFromReply(QByteArray body, const QString &providerId);

// The seasons of a get_series_info reply, in the reply's order, from "episodes" as an object keyed by season
// or as a list of season lists. Throws ProgrammingError for a reply that is not an object, a season that is
// not a list of objects, or an episode whose "id" is not an integer; Exception for an "id" past 64 bits.
[[nodiscard]] SeriesDetail seriesDetailFromReply(QByteArray body);

// The simdjson kernels the catalogue's readers run: the structural index and the copy of the readers that
// reads the values are both chosen when the program starts, by the processor.
struct JsonKernels
{
    QString index;
    QString values;
};
[[nodiscard]] JsonKernels jsonKernels();

}  // namespace velmora::xtream
