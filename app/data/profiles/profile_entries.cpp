#include "data/profiles/profile_entries.h"

#include "data/profiles/profile.h"
#include "platform/errors.h"

namespace velmora {

void moveLegacyEntry(PrefStore &prefs, const PrefKey &key, const QString &profileId)
{
    if (!isSyncedProfile(profileId))
        return;
    const QString scoped = key.of(profileId);
    if (prefs.contains(scoped))
        return;
    const QString legacy = prefs.getString(key.text()).value_or(QString());
    if (legacy.isEmpty())
        return;
    prefs.setString(scoped, legacy);
    prefs.remove(key.text());
}

void removeProfileEntries(PrefStore &prefs, const QString &profileId)
{
    for (const PrefKey &key : kPrefKeys)
        if (key.scope == KeyScope::Profile)
            prefs.remove(key.of(profileId));
}

QStringList readStoredIdList(const PrefStore &prefs, const QString &key, ShapeFailure failure)
{
    const std::optional<QJsonDocument> doc = prefs.getJson(key, JsonShape::Array, failure);
    if (!doc)
        return {};
    QStringList ids;
    for (const QJsonValue &v : doc->array()) {
        if (v.isString()) {
            ids.append(v.toString());
            continue;
        }
        const QString message = QStringLiteral("The stored \"%1\" holds a value that is not a channel id").arg(key);
        if (failure == ShapeFailure::Malformed)
            throw Exception(message);
        throw ProgrammingError(message);
    }
    return ids;
}

void writeStoredIdList(PrefStore &prefs, const QString &key, const QStringList &ids)
{
    prefs.setJson(key, QJsonArray::fromStringList(ids));
}

}  // namespace velmora
