// Any bytes as get_live_streams and get_live_categories replies: a list of channels or one of the two
// failure types, nothing else.

#include "data/live/json_list_batches.h"
#include "data/live/xtream_live_lists.h"
#include "platform/errors.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace velmora;
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const XtreamCredentials credentials(QStringLiteral("http://h:8080/"), QStringLiteral("u"), QStringLiteral("p"));
    xtream::CategoryNames names;
    try {
        names = xtream::categoryNamesFromReply(body);
    } catch (const Exception &) {
    } catch (const ProgrammingError &) {
    }
    try {
        const QList<Channel> channels = xtream::liveChannelsFromReply(body, names, QStringLiteral("p"), credentials);
        for (const Channel &channel : channels) {
            if (!channel.streamId || !channel.id.startsWith(QLatin1String("p:")))
                std::abort();
        }
    } catch (const Exception &) {
    } catch (const ProgrammingError &) {
    }
    // Runs of a few bytes, so that the splitting of big lists is fuzzed too: slices in order, inside the
    // text, never overlapping.
    if (const auto batches = splitJsonList(QByteArrayView(body), qsizetype(size % 7))) {
        qsizetype next = 0;
        for (const auto &[offset, length] : batches->slices) {
            if (offset < next || length <= 0 || offset + length > body.size())
                std::abort();
            next = offset + length;
        }
        if (batches->slices.size() > batches->elements)
            std::abort();
    }
    return 0;
}
