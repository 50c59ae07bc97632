#pragma once

// An MPEG-TS clip played back to back without end, as one continuous live stream: each copy's clock
// references and timestamps (PCR, PTS, DTS) go on from where the previous copy's stopped, and the
// continuity counters run on, so a player sees no jump where the clip starts over.

#include <QByteArray>
#include <QHash>

namespace velmora::demo {

class TsLoop
{
public:
    // clip is whole 188-byte packets; seconds is how long one copy plays.
    TsLoop(QByteArray clip, double seconds);

    // The next whole packets of the endless stream, about maxBytes of them.
    [[nodiscard]] QByteArray next(qsizetype maxBytes);

private:
    void retime(char *packet);

    QByteArray m_clip;
    qint64 m_loopTicks;  // one copy's length on the 90 kHz clock
    qsizetype m_offset = 0;
    qint64 m_copy = 0;
    QHash<int, int> m_counters;  // last continuity counter sent, by PID
};

}  // namespace velmora::demo
