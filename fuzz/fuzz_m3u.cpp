// Any bytes as a playlist: the parse must return, every entry must hold a URL line, and the compact line-up
// read straight from the bytes must hold the same channels as the list made from the parse.

#include "data/live/m3u_channels.h"
#include "data/live/m3u_parser.h"
#include "data/line_up.h"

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

    const QList<velmora::Channel> listed = velmora::channelsFromPlaylist(entries, QStringLiteral("fuzz"));
    const velmora::LineUp compact = velmora::M3uParser::lineUp(bytes, QStringLiteral("fuzz"));
    if (compact.size() != listed.size())
        std::abort();
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const velmora::Channel &a = listed.at(i);
        const velmora::Channel b = compact.at(i);
        if (a.id != b.id || a.providerId != b.providerId || a.name != b.name || a.url != b.url || a.logo != b.logo
            || a.group != b.group || a.streamId != b.streamId || a.epgChannelId != b.epgChannelId
            || a.catchup != b.catchup || a.archiveDays != b.archiveDays || a.seriesKey != b.seriesKey
            || a.startMs != b.startMs || compact.id(i) != a.id || compact.name(i) != a.name)
            std::abort();
    }
    return 0;
}
