/*
 * Keeps a short search history for each provider and profile as one JSON value in the preference
 * store. add() reads the old list through load(), rebuilds it with the new text in front and
 * writes the whole list back.
 */
#include "data/library/recent_searches.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmora {

QString RecentSearches::key(const QString &providerId, const QString &profileId)
{
    return QStringLiteral("search.recents.") + providerId + QLatin1Char('.') + profileId;
}

QStringList RecentSearches::load(const PrefStore &prefs, const QString &providerId, const QString &profileId)
{
    const std::optional<QString> stored = prefs.getString(key(providerId, profileId));
    if (!stored || stored->isEmpty())
        return {};
    // Text that does not parse gives a null document, whose array() is empty, so the loop adds
    // nothing.
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    QStringList list;
    for (const QJsonValue &entry : document.array()) {
        if (entry.isString())
            list.append(entry.toString());
    }
    return list;
}

QStringList RecentSearches::add(PrefStore &prefs, const QString &providerId, const QString &profileId,
                                const QString &text)
{
    const QString query = text.trimmed();
    if (query.isEmpty())
        return load(prefs, providerId, profileId);
    const QString folded = query.toLower();
    QStringList next{query};
    for (const QString &entry : load(prefs, providerId, profileId)) {
        // The new text takes one of the ten places: with ten others stored, nine are kept and the
        // oldest drops out.
        if (next.size() >= kLimit)
            break;
        if (entry.toLower() != folded)
            next.append(entry);
    }
    prefs.setJson(key(providerId, profileId), QJsonArray::fromStringList(next));
    prefs.sync();
    return next;
}

void RecentSearches::clear(PrefStore &prefs, const QString &providerId, const QString &profileId)
{
    prefs.remove(key(providerId, profileId));
    prefs.sync();
}

}  // namespace velmora
