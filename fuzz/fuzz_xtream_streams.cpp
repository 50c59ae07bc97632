// Any bytes as get_live_streams, get_live_categories, get_vod_streams, get_series and get_series_info
// replies: records or one of the two failure types, nothing else.

#include "data/catalogue/xtream_catalogue.h"
#include "data/live/json_list_batches.h"
#include "data/live/xtream_live_lists.h"
#include "platform/errors.h"
#include "runs_in_parallel.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace velmora;
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const XtreamCredentials credentials(QStringLiteral("http://h:8080/"), QStringLiteral("u"), QStringLiteral("p"));
    // Stays empty when the category parse throws, so the live list below is read either with names
    // taken from these same bytes or with none.
    xtream::CategoryNames names;
    try {
        names = xtream::categoryNamesFromReply(body);
    } catch (const Exception &) {
    } catch (const ProgrammingError &) {
    }
    try {
        const LineUp channels = xtream::liveChannelsFromReply(body, names, QStringLiteral("p"), credentials);
        for (qsizetype i = 0; i < channels.size(); ++i) {
            const Channel channel = channels.at(i);
            // Besides the required stream id and the provider prefix, the id accessor must agree
            // with the id in the fully built channel.
            if (!channel.streamId || !channel.id.startsWith(QLatin1String("p:")) || channels.id(i) != channel.id)
                std::abort();
        }
    } catch (const Exception &) {
    } catch (const ProgrammingError &) {
    }
    try {
        for (const VodItem &film : xtream::vodItemsFromReply(body, QStringLiteral("p"))) {
            // An extension may be empty but not null, whatever the entry held.
            if (film.id != QStringLiteral("p:vod:") + film.nativeId || film.ext.isNull())
                std::abort();
        }
    } catch (const Exception &) {
    } catch (const ProgrammingError &) {
    }
    try {
        for (const SeriesItem &series : xtream::seriesItemsFromReply(body, QStringLiteral("p"))) {
            // The text id must be the plain decimal form of the numeric one, so 7 pairs with "7"
            // and not with "007".
            if (series.nativeId != QString::number(series.seriesId))
                std::abort();
        }
    } catch (const Exception &) {
    } catch (const ProgrammingError &) {
    }
    try {
        const SeriesDetail detail = xtream::seriesDetailFromReply(body);
        for (const auto &[season, episodes] : detail.seasons()) {
            for (qsizetype i = 1; i < episodes.size(); ++i) {
                if (episodes[i - 1].number > episodes[i].number)
                    std::abort();
            }
        }
    } catch (const Exception &) {
    } catch (const ProgrammingError &) {
    }
    // Gives 1 to 13 bytes, so even a short reply can be cut into several runs.
    const qsizetype runBytes = 1 + qsizetype(size % 13);
    fuzz::checkRunsInParallel(runBytes, [&] { return xtream::vodItemsFromReply(body, QStringLiteral("p")); });
    fuzz::checkRunsInParallel(runBytes, [&] { return xtream::seriesItemsFromReply(body, QStringLiteral("p")); });
    // Runs of a few bytes, so that the splitting of big lists is fuzzed too: slices in order, inside the
    // text, never overlapping, each knowing its first element's place.
    if (const auto batches = splitJsonList(QByteArrayView(body), qsizetype(size % 7))) {
        // End of the previous slice, and so the lowest offset the next may have. Gaps are allowed:
        // after offset 1 with length 4 this is 5, and a slice at 6 passes while one at 4 aborts.
        qsizetype next = 0;
        for (const auto &[offset, length] : batches->slices) {
            if (offset < next || length <= 0 || offset + length > body.size())
                std::abort();
            next = offset + length;
        }
        // A slice without an element of its own would make the slices outnumber the elements. The
        // sizes must also match, since firstElements runs parallel to slices.
        if (batches->slices.size() > batches->elements || batches->firstElements.size() != batches->slices.size())
            std::abort();
        for (qsizetype i = 0; i < batches->firstElements.size(); ++i) {
            const qsizetype first = batches->firstElements[i];
            // The first slice starts at element 0 and each later one strictly further on, below
            // the total. With 5 elements, 0, 2, 4 passes, while 0, 2, 2 and 0, 2, 5 abort.
            if ((i == 0 ? first != 0 : first <= batches->firstElements[i - 1]) || first >= batches->elements)
                std::abort();
        }
    }
    return 0;
}
