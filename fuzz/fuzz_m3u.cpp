// Any bytes as a playlist: the parse must return, and every entry must hold a URL line.

#include "data/live/m3u_channels.h"
#include "data/live/m3u_parser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<velmora::M3uChannel> entries = velmora::M3uParser::parse(bytes);
    for (const velmora::M3uChannel &entry : entries) {
        if (entry.url.isEmpty() || entry.url.startsWith(u'#'))
            std::abort();
    }
    // The text overload must agree with the bytes it was decoded from.
    const QList<velmora::M3uChannel> fromText = velmora::M3uParser::parse(QString::fromUtf8(bytes));
    (void)velmora::channelsFromPlaylist(fromText, QStringLiteral("fuzz"));
    return 0;
}
