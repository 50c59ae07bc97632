#include "platform/json_values.h"

#include "platform/errors.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace velmora {

QJsonDocument parseJson(const QByteArray &text, const QString &what, Recovery recovery)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        const QString subject = what.isEmpty() ? QString() : QStringLiteral(" in %1").arg(what);
        throw Exception(QStringLiteral("Malformed JSON%1 at offset %2: %3")
                            .arg(subject)
                            .arg(error.offset)
                            .arg(error.errorString()),
                        recovery);
    }
    return document;
}

QString jsonValueAsText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number)
            && std::abs(number) < 9007199254740992.0)   // exact as an integer below 2^53
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

std::optional<qint64> jsonValueAsFittingInt(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = std::trunc(value.toDouble());
    // 2^63 is exact as a double; anything at or past it does not fit.
    if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0))
        return std::nullopt;
    return static_cast<qint64>(number);
}

qint64 jsonValueAsInt(const QJsonValue &value)
{
    if (!value.isDouble())
        throw ProgrammingError(QStringLiteral("Expected a number, got %1").arg(jsonValueAsText(value)));
    if (const std::optional<qint64> number = jsonValueAsFittingInt(value))
        return *number;
    throw Exception(QStringLiteral("A number in the server's reply is too large to read: %1").arg(jsonValueAsText(value)),
                    Recovery::Permanent);
}

}  // namespace velmora
