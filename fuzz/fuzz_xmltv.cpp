// Any bytes through the guide parse; the index that comes out must answer every look-up.

#include "data/guide/xmltv_parser.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmora;
    // No try block surrounds the parse, so malformed input must still yield an index: an exception
    // from here would end the run as a crash.
    const EpgIndex index = parseXmltv(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    // A fixed instant instead of the clock, so that a saved input replays with the same look-ups.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'741'161'600'000, Qt::UTC);
    const EpgIndex::ChannelMap channels = index.byChannel();
    for (qsizetype c = 0; c < channels.size(); ++c) {
        const QString id = channels.keyAt(c);
        const EpgIndex::Programmes list = channels.valueAt(c);
        for (qsizetype i = 0; i < list.size(); ++i) {
            const EpgProgramme p = list.at(i);
            if (i > 0 && list.startMs(i - 1) > list.startMs(i))
                __builtin_trap();
            // A missing description must be an unset optional, never a set but empty string.
            if (p.desc && p.desc->isEmpty())
                __builtin_trap();
        }
        (void)index.nowFor(id, now);
        (void)index.nextFor(id, now);
    }
    if (index.isEmpty() != channels.isEmpty())
        __builtin_trap();
    return 0;
}
