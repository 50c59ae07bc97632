#include "data/profiles/profile_entries.h"

#include "data/profiles/profile.h"
#include "platform/errors.h"
#include "platform/json_values.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmora {

void moveLegacyEntry(PrefStore &prefs, const QString &prefix, const QString &profileId)
{
    if (!isSyncedProfile(profileId))
        return;
    const QString key = profileEntryKey(prefix, profileId);
    if (prefs.contains(key))
        return;
    const QString legacy = prefs.getString(prefix).value_or(QString());
    if (legacy.isEmpty())
        return;
    prefs.setString(key, legacy);
    prefs.remove(prefix);
}

QStringList readStoredIdList(const PrefStore &prefs, const QString &key)
{
    const QString text = prefs.getString(key).value_or(QString());
    if (text.isEmpty())
        return {};
    const QJsonDocument doc = parseJson(text.toUtf8(), key);
    if (!doc.isArray())
        throw ProgrammingError(QStringLiteral("The stored \"%1\" is not a list").arg(key));
    QStringList ids;
    for (const QJsonValue &v : doc.array()) {
        if (!v.isString())
            throw ProgrammingError(QStringLiteral("The stored \"%1\" holds a value that is not a text").arg(key));
        ids.append(v.toString());
    }
    return ids;
}

void writeStoredIdList(PrefStore &prefs, const QString &key, const QStringList &ids)
{
    prefs.setString(key, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact)));
}

}  // namespace velmora
