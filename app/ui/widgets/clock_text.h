#pragma once

// Times as the sheets, tooltips and panels show them: the 12-hour clock in local time, and a range of two
// in one form everywhere.

#include <QDateTime>
#include <QString>

namespace velmora {

// "10:05 PM": the hour without a leading zero (0 reads 12), the minutes in two digits, AM or PM.
[[nodiscard]] QString clockText(const QDateTime &time);
// "10:05 PM – 11:40 PM".
[[nodiscard]] QString timeRangeText(const QDateTime &start, const QDateTime &stop);

}  // namespace velmora
