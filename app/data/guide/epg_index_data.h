#pragma once

// The compact storage behind EpgIndex, shared by the index and the feed parser only. Text lives in one
// UTF-8 arena; a programme row holds offsets into it, so a guide of millions of programmes costs little
// more than the text itself.

#include "data/guide/epg_text_arena.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace velmora {

struct EpgTextRef
{
    quint32 at = 0;
    quint32 size = 0;  // 0: no text
};

struct EpgRow
{
    enum Flag : quint8 { StartUnreadable = 1, StopUnreadable = 2 };

    qint64 startMs = 0;  // epoch milliseconds
    qint64 stopMs = 0;
    EpgTextRef title;
    EpgTextRef desc;
    EpgTextRef rating;
    quint32 channel = 0;  // position in EpgIndexData::channels
    quint8 flags = 0;
};

struct EpgChannelRange
{
    QString id;
    quint32 begin = 0;  // rows [begin, end) of EpgIndexData::rows
    quint32 end = 0;
};

struct EpgIndexData
{
    EpgTextArena text;
    std::vector<EpgRow> rows;               // grouped by channel, each group sorted by start
    std::vector<EpgChannelRange> channels;  // in order of first appearance
    QHash<QString, quint32> channelById;
};

// Finishes a parse: `rows` in document order with their channel set, `channelIds` in order of first
// appearance. Groups and sorts the rows per channel and gives back the finished storage.
[[nodiscard]] EpgIndexData finishEpgIndexData(EpgTextArena text, std::vector<EpgRow> rows,
                                              std::vector<QString> channelIds);

}  // namespace velmora
