/*
 * Repeats an MPEG-TS clip so that it reads as one continuous stream. next() cuts whole packets
 * from the clip and passes each through retime, which renumbers continuity counters and moves
 * clock values on by one clip length per finished copy. Position, copy number and counters live in
 * the object, so each connection needs its own.
 */
#include "ts_loop.h"

#include <algorithm>
#include <cmath>

namespace velmora::demo {

namespace {

constexpr qsizetype kPacket = 188;
constexpr qint64 kWrap = qint64(1) << 33;  // PCR bases and timestamps are 33 bits

using Byte = unsigned char;

// A PTS or DTS: 33 bits spread over five bytes between marker bits, after a 4-bit prefix.
qint64 readTimestamp(const Byte *p)
{
    // The masks drop the prefix and the marker bits, which writeTimestamp puts back.
    return (qint64(p[0] & 0x0E) << 29) | (qint64(p[1]) << 22) | (qint64(p[2] & 0xFE) << 14) | (qint64(p[3]) << 7)
        | (qint64(p[4]) >> 1);
}

void writeTimestamp(Byte *p, qint64 value)
{
    p[0] = Byte((p[0] & 0xF0) | ((value >> 29) & 0x0E) | 1);
    p[1] = Byte(value >> 22);
    p[2] = Byte(((value >> 14) & 0xFE) | 1);
    p[3] = Byte(value >> 7);
    p[4] = Byte(((value << 1) & 0xFE) | 1);
}

}  // namespace

// Ticks are 90 kHz, so a 10-second clip moves each copy on by 900,000.
TsLoop::TsLoop(QByteArray clip, double seconds)
    : m_clip(std::move(clip))
    , m_loopTicks(qint64(std::llround(seconds * 90'000)))
{
    // A partial packet at the end would put every later copy out of step with the packet grid.
    m_clip.truncate(m_clip.size() - m_clip.size() % kPacket);
}

QByteArray TsLoop::next(qsizetype maxBytes)
{
    if (m_clip.isEmpty())
        return {};
    const qsizetype packets = std::max<qsizetype>(1, maxBytes / kPacket);
    // A piece stops at the clip's end, even if more was asked for, so all its packets belong to
    // one copy.
    const qsizetype bytes = std::min(packets * kPacket, m_clip.size() - m_offset);
    QByteArray out = m_clip.mid(m_offset, bytes);
    for (qsizetype at = 0; at < out.size(); at += kPacket)
        retime(out.data() + at);
    m_offset += bytes;
    if (m_offset == m_clip.size()) {
        m_offset = 0;
        ++m_copy;
    }
    return out;
}

void TsLoop::retime(char *packet)
{
    auto *p = reinterpret_cast<Byte *>(packet);
    if (p[0] != 0x47)
        return;
    const int pid = ((p[1] & 0x1F) << 8) | p[2];
    const int control = (p[3] >> 4) & 3;
    const bool hasAdaptation = control & 2;
    const bool hasPayload = control & 1;
    if (hasPayload && pid != 0x1FFF) {
        auto counter = m_counters.find(pid);
        // The first packet of a PID keeps its own counter; later ones count on from it, 15
        // wrapping to 0, so the joint between copies shows no gap. Null packets and those without
        // payload do not advance it.
        const int next = counter == m_counters.end() ? (p[3] & 0x0F) : (*counter + 1) & 0x0F;
        m_counters.insert(pid, next);
        p[3] = Byte((p[3] & 0xF0) | next);
    }
    // The first copy keeps its times, but its counters must already be recorded above for the next
    // copy to continue.
    const qint64 shift = m_copy * m_loopTicks;
    if (shift == 0)
        return;

    qsizetype payload = 4;
    if (hasAdaptation) {
        const int length = p[4];
        // Seven bytes are the flags byte and the six of the PCR.
        if (length > 0 && (p[5] & 0x10) && length >= 7) {  // a PCR: 33-bit base, 6 reserved bits, extension
            Byte *pcr = p + 6;
            qint64 base = (qint64(pcr[0]) << 25) | (qint64(pcr[1]) << 17) | (qint64(pcr[2]) << 9)
                | (qint64(pcr[3]) << 1) | (pcr[4] >> 7);
            base = (base + shift) % kWrap;
            pcr[0] = Byte(base >> 25);
            pcr[1] = Byte(base >> 17);
            pcr[2] = Byte(base >> 9);
            pcr[3] = Byte(base >> 1);
            pcr[4] = Byte(((base & 1) << 7) | (pcr[4] & 0x7F));
        }
        payload += 1 + length;
    }
    // A PES header at the start of the payload carries the timestamps.
    const bool startsUnit = p[1] & 0x40;
    // 19 bytes cover the 9-byte PES header start and two 5-byte timestamps.
    if (!hasPayload || !startsUnit || payload + 19 > kPacket)
        return;
    Byte *pes = p + payload;
    if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || pes[3] < 0xC0 || (pes[6] & 0xC0) != 0x80)
        return;  // only audio and video streams, with the optional header
    // 2 means a PTS alone, 3 a PTS followed by a DTS.
    const int flags = pes[7] >> 6;
    if (flags & 2)
        writeTimestamp(pes + 9, (readTimestamp(pes + 9) + shift) % kWrap);
    if (flags == 3)
        writeTimestamp(pes + 14, (readTimestamp(pes + 14) + shift) % kWrap);
}

}  // namespace velmora::demo
