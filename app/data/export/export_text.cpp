/*
 * Writes export rows as CSV or JSON text and names the file they go to. JSON is assembled by hand
 * because QJsonObject sorts its keys, which would lose the cell order of the rows. CSV takes its
 * columns from the first row and looks up each later cell by key, while JSON writes each row's own
 * cells as they come. Both return text only; nothing here touches the disk.
 */
#include "data/export/export_text.h"

#include "platform/json_values.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>

namespace velmora {

namespace {

QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out.append(u'"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out.append(QLatin1String("\\\"")); break;
        case '\\': out.append(QLatin1String("\\\\")); break;
        case '\b': out.append(QLatin1String("\\b")); break;
        case '\f': out.append(QLatin1String("\\f")); break;
        case '\n': out.append(QLatin1String("\\n")); break;
        case '\r': out.append(QLatin1String("\\r")); break;
        case '\t': out.append(QLatin1String("\\t")); break;
        default:
            if (c.unicode() < 0x20)
                out.append(QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')));
            else
                out.append(c);
        }
    }
    out.append(u'"');
    return out;
}

// Nested arrays and objects stay compact on one line; null and undefined both give null.
QString jsonValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: return jsonString(value.toString());
    case QJsonValue::Double:
    case QJsonValue::Bool: return jsonValueAsText(value);
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default: return QStringLiteral("null");
    }
}

QJsonValue valueOf(const ExportRow &row, const QString &key)
{
    for (const ExportCell &cell : row)
        if (cell.key == key)
            return cell.value;
    return QJsonValue(QJsonValue::Null);
}

}  // namespace

// Null gives an empty cell, not the word null. Quotes inside a quoted cell are doubled: a "b", c
// becomes "a ""b"", c".
QString csvCell(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return {};
    QString text = jsonValueAsText(value);
    // A lone carriage return splits the row in common readers too, so it is quoted like a line feed.
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r'))
        return u'"' + text.replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
    return text;
}

// A key the first row lacks gets no column, and a row lacking one of the columns leaves that cell
// empty. Without rows there is no header either, just empty text.
QString toCsv(const QList<ExportRow> &rows)
{
    if (rows.isEmpty())
        return {};
    QStringList keys;
    for (const ExportCell &cell : rows.first())
        keys.append(cell.key);
    QStringList line;
    for (const QString &key : keys)
        line.append(csvCell(key));
    QString out = line.join(u',') + u'\n';
    for (const ExportRow &row : rows) {
        line.clear();
        for (const QString &key : keys)
            line.append(csvCell(valueOf(row, key)));
        out += line.join(u',') + u'\n';
    }
    return out;
}

QString toJsonText(const QList<ExportRow> &rows)
{
    if (rows.isEmpty())
        return QStringLiteral("[]");
    QStringList objects;
    for (const ExportRow &row : rows) {
        QStringList members;
        for (const ExportCell &cell : row)
            members.append(QStringLiteral("    ") + jsonString(cell.key) + QStringLiteral(": ") + jsonValueText(cell.value));
        objects.append(members.isEmpty() ? QStringLiteral("  {}")
                                         : QStringLiteral("  {\n") + members.join(QStringLiteral(",\n")) + QStringLiteral("\n  }"));
    }
    return QStringLiteral("[\n") + objects.join(QStringLiteral(",\n")) + QStringLiteral("\n]");
}

QString exportFileName(const QString &kind, const QString &extension, qint64 epochMicros)
{
    // Rounds down before 1970 too: -1 gives -1 ms and 999 µs, where plain division would give 0 ms
    // and a negative remainder.
    const qint64 ms = epochMicros >= 0 ? epochMicros / 1000 : (epochMicros - 999) / 1000;
    const int micros = int(epochMicros - ms * 1000);
    QString stamp = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The three digits extend the milliseconds: .123 with 45 µs becomes .123045. A whole
    // millisecond keeps the short form.
    if (micros != 0)
        stamp += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    // Windows does not allow colons in file names, so 10:20:30 becomes 10-20-30.
    stamp.replace(u':', u'-');
    return QStringLiteral("velmora_") + kind + u'_' + stamp + u'.' + extension;
}

qint64 epochMicrosNow()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace velmora
