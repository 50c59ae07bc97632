#pragma once

// Times as the account server writes them: ISO-8601, where the server puts a blank between the date and
// the time ("2024-05-01 10:00:00.123Z").

#include <QString>

#include <optional>

namespace velmora {

// Epoch milliseconds; none when the text is no time. A time without a zone is taken as UTC.
[[nodiscard]] std::optional<qint64> parseServerTime(const QString &text);
// UTC with milliseconds and a trailing "Z": "2024-05-01T10:00:00.123Z".
[[nodiscard]] QString serverTimeText(qint64 epochMs);

}  // namespace velmora
