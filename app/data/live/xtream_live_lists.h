#pragma once

#include "data/line_up.h"
#include "data/live/xtream_credentials.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace velmora::xtream {

// Live line-ups run to tens of thousands of streams, so these two replies are read straight from the body
// into the records, without an intermediate JSON tree. Malformed JSON text throws Exception; a well-formed
// reply of the wrong shape (not a list, an entry that is not an object, a "stream_id" that is not a number,
// a "tv_archive" or "tv_archive_duration" that is neither a number nor missing) throws ProgrammingError.
// Decimal text ("7") in those three fields reads as its number, as real panels send both forms. A
// "stream_id" past 64 bits is the reply's fault: Exception.
// The body is taken by value so a moved-in reply can be padded in place for the parser.

// Category id (text form of "category_id") to name (text form of "category_name"); a repeated id keeps the
// last name.
using CategoryNames = QHash<QString, QString>;

[[nodiscard]] CategoryNames categoryNamesFromReply(QByteArray body);

// One channel per stream entry, in reply order, with ids "<provider id>:<stream id>"; more than
// kMaxLineupEntries entries throw TooManyEntries before any is mapped.
[[nodiscard]] LineUp liveChannelsFromReply(QByteArray body, const CategoryNames &categoryNames,
                                           const QString &providerId, const XtreamCredentials &credentials);

}  // namespace velmora::xtream
