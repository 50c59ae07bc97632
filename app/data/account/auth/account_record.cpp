#include "data/account/auth/account_record.h"

#include "platform/json_values.h"

#include <QJsonValue>

namespace velmora {

QString recordText(const QJsonObject &record, const QString &field)
{
    return jsonValueAsText(record.value(field));
}

double recordNumber(const QJsonObject &record, const QString &field)
{
    const QJsonValue value = record.value(field);
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return number;
    }
    return 0;
}

bool recordBool(const QJsonObject &record, const QString &field)
{
    return record.value(field).toBool(false);
}

QJsonObject withoutSecretFields(const QJsonObject &record)
{
    QJsonObject kept;
    for (auto it = record.begin(); it != record.end(); ++it) {
        // "password" contains "pass"; both words are named for clarity.
        const QString name = it.key();
        if (name.contains(QLatin1String("pass"), Qt::CaseInsensitive)
            || name.contains(QLatin1String("password"), Qt::CaseInsensitive)
            || name.contains(QLatin1String("token"), Qt::CaseInsensitive))
            continue;
        kept.insert(name, it.value());
    }
    return kept;
}

}  // namespace velmora
