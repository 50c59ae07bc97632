#pragma once

// The JSON helpers every reader of outside JSON shares: parsing text into a document with a failure that
// names the offset, and the two lenient readings of a value ("as text", "as an integer").

#include "platform/errors.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace velmora {

// Malformed text throws Exception ("Malformed JSON at offset N: ..."); `what` names the input. It is permanent
// (reading the same text again cannot help) unless the caller says otherwise: a stored entry that a user
// may mend by hand.
[[nodiscard]] QJsonDocument parseJson(const QByteArray &text, const QString &what = {},
                                      Recovery recovery = Recovery::Permanent);

// A text stays itself; a number is written shortest (7.3 gives "7.3", 7 gives "7"); a boolean gives
// "true"/"false"; null and undefined give an empty text; arrays and objects give their compact JSON.
[[nodiscard]] QString jsonValueAsText(const QJsonValue &value);

// A number truncated towards zero when that fits in 64 bits; none for a number that does not (a server's
// 1e20) and for any other value. For what may be absent: a total, a count, a stored field that is checked.
[[nodiscard]] std::optional<qint64> jsonValueAsFittingInt(const QJsonValue &value);
// A number truncated towards zero. Anything else throws ProgrammingError; a number that does not fit in
// 64 bits is a fault of the reply it came in, no mistake of the program's: Exception (permanent).
[[nodiscard]] qint64 jsonValueAsInt(const QJsonValue &value);

}  // namespace velmora
