#pragma once

// The objects of an Emby or Jellyfin reply's "Items" list, handed out one at a time. A big list is parsed a
// run of items at a time (json_list_batches.h) with one parser: the parser's index of a whole reply of tens
// of thousands of items costs about as much memory as the reply, and is written and read back out of the
// cache. Only the media-server record readers include this.

#include "data/catalogue/server_json_fields.h"

#include <functional>

namespace velmora::server_records {

using EmbyItemVisitor = std::function<void(server_json::Reader &, server_json::sj::object &)>;

// Entries that are no objects are skipped. Throws WrongShape with `missing` when the reply is no object or
// has no "Items" list; malformed text throws MalformedJson, whose place mapReply finds in the whole reply.
void forEachEmbyItem(QByteArray &text, const QString &missing, const EmbyItemVisitor &onItem);

}  // namespace velmora::server_records
