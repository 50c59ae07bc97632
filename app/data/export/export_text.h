#pragma once

// The texts of a data export: CSV, JSON laid out member by member in the rows' order, and the file name.
// Both texts are file formats read by other programs.

#include "data/export/export_rows.h"

#include <QByteArray>
#include <QString>

namespace velmora {

// Absent or null: empty. Otherwise the value's text, enclosed in double quotes (inner ones doubled) when it
// holds a comma, a double quote, a line feed or a carriage return.
[[nodiscard]] QString csvCell(const QJsonValue &value);
// The first row's keys as the header, then one line per row; every line ends in "\n"; no rows: "".
[[nodiscard]] QString toCsv(const QList<ExportRow> &rows);
// A list of objects, two spaces a level, members in row order; no rows: "[]". No line break at the end.
[[nodiscard]] QString toJsonText(const QList<ExportRow> &rows);

// "velmora_<kind>_<local time>.<extension>", the time as YYYY-MM-DDTHH-MM-SS.mmm with three more digits
// when the microseconds are not zero.
[[nodiscard]] QString exportFileName(const QString &kind, const QString &extension, qint64 epochMicros);
// Now, to the microsecond (QDateTime stops at milliseconds).
[[nodiscard]] qint64 epochMicrosNow();

}  // namespace velmora
