#include "platform/store/pref_store.h"

#include "platform/errors.h"
#include "platform/json_values.h"

namespace velmora {

namespace {

[[noreturn]] void wrongType(const QString &key, const char *type, const QVariant &value)
{
    throw ProgrammingError(QStringLiteral("Preference \"%1\" is not %2: %3")
                               .arg(key, QLatin1String(type), value.toString().left(40)));
}

}  // namespace

std::optional<QString> PrefStore::getString(const QString &key) const
{
    const auto value = read(key);
    if (!value)
        return std::nullopt;
    if (!value->canConvert<QString>())
        wrongType(key, "a text", *value);
    return value->toString();
}

std::optional<qint64> PrefStore::getInt(const QString &key) const
{
    const auto value = read(key);
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::Bool)
        wrongType(key, "an integer", *value);
    bool ok = false;
    const qint64 number = value->toLongLong(&ok);
    if (!ok)
        wrongType(key, "an integer", *value);
    return number;
}

std::optional<double> PrefStore::getDouble(const QString &key) const
{
    const auto value = read(key);
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::Bool)
        wrongType(key, "a number", *value);
    bool ok = false;
    const double number = value->toDouble(&ok);
    if (!ok)
        wrongType(key, "a number", *value);
    return number;
}

std::optional<bool> PrefStore::getBool(const QString &key) const
{
    const auto value = read(key);
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::Bool)
        return value->toBool();
    const QString text = value->toString();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    wrongType(key, "a boolean", *value);
}

std::optional<QJsonDocument> PrefStore::getJson(const QString &key, JsonShape shape, ShapeFailure failure) const
{
    const QString text = getString(key).value_or(QString());
    if (text.isEmpty())
        return std::nullopt;
    QJsonDocument document =
        parseJson(text.toUtf8(), QStringLiteral("the stored \"%1\"").arg(key), Recovery::Transient);
    const bool fits = shape == JsonShape::Object ? document.isObject() : document.isArray();
    if (fits)
        return document;
    const QString expected = shape == JsonShape::Object ? QStringLiteral("an object") : QStringLiteral("a list");
    const QString message = QStringLiteral("The stored \"%1\" is not %2").arg(key, expected);
    if (failure == ShapeFailure::Malformed)
        throw Exception(message);
    throw ProgrammingError(message);
}

QJsonObject PrefStore::getObjectOrEmpty(const QString &key) const
{
    return QJsonDocument::fromJson(getString(key).value_or(QString()).toUtf8()).object();
}

void PrefStore::setJson(const QString &key, const QJsonValue &value, const JsonOrder &order)
{
    write(key, QString::fromUtf8(writeJson(value, order)));
}

QStringList PrefStore::keys(const QString &prefix) const
{
    QStringList out;
    for (const QString &key : allKeys())
        if (key.startsWith(prefix))
            out.append(key);
    out.sort();
    return out;
}

}  // namespace velmora
