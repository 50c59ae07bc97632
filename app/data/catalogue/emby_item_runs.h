#pragma once

// The objects of an Emby or Jellyfin reply's "Items" list, handed out one at a time. A big list is read a run
// of items at a time (json_list_batches.h), the runs on a few threads at once (parallel_runs.h): the parser's
// index of a whole reply of tens of thousands of items costs about as much memory as the reply, and one
// thread reads a library of 20,000 films several times slower than the cores do. Only the media-server
// record readers include this.

#include "data/catalogue/server_json_fields.h"

#include <functional>

namespace velmora::server_records {
inline namespace VELMORA_JSON_KERNEL_NS {

using EmbyItemVisitor = std::function<void(server_json::Reader &, server_json::sj::object &)>;

// Where the items of a list go. A reply read whole, and any "Items" list after the first, give theirs to
// `item`, in order. The first list of a big reply is read in runs: `beginRuns` is told its runs and the
// threads that read them first, then `runItem` gets each run's items in order, told the run and the thread
// (slot, from 0 to threads - 1); different runs may be read at once on different threads, all before any
// later list.
struct EmbyItemReading
{
    EmbyItemVisitor item;
    std::function<void(const JsonListBatches &, int threads)> beginRuns;
    std::function<void(qsizetype run, int slot, server_json::Reader &, server_json::sj::object &)> runItem;
    // Told the reply's "TotalRecordCount" when it is a count; may be left empty.
    std::function<void(qint64)> total;
};

// Entries that are no objects are skipped. Throws WrongShape with `missing` when the reply is no object or
// has no "Items" list; malformed text throws MalformedJson, whose place mapReply finds in the whole reply.
// Runs are read on at most maxThreads threads. A failing run fails the reading with what that run threw
// (the first run that failed).
void readEmbyItems(QByteArray &text, const QString &missing, int maxThreads, const EmbyItemReading &reading);

// Every item in order, on the calling thread.
// onTotal, when given, is told the reply's "TotalRecordCount" as EmbyItemReading::total is.
void forEachEmbyItem(QByteArray &text, const QString &missing, const EmbyItemVisitor &onItem,
                     const std::function<void(qint64)> &onTotal = {});

}  // namespace VELMORA_JSON_KERNEL_NS
}  // namespace velmora::server_records
