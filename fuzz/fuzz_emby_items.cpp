// Any bytes as an Emby or Jellyfin reply: the item lists and chapter marks the client reads from it.
// An item list never holds more entries than the reply has bytes; chapters never start before zero; only malformed JSON fails, and only
// where the client lets it.

#include "data/servers/emby_items.h"
#include "platform/errors.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace velmora;
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        if (const auto items = emby::itemsOf(body); items && items->size() > body.size())
            std::abort();
    } catch (const Exception &) {
    }
    if (emby::listOrItems(body).size() > body.size())
        std::abort();
    for (const EmbyChapter &chapter : emby::chaptersOf(body)) {
        if (chapter.startMs < 0)
            std::abort();
    }
    return 0;
}
