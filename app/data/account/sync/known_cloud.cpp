#include "data/account/sync/known_cloud.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace velmora {

namespace {

const QString kKnownOwner = QStringLiteral("owner");

}  // namespace

std::optional<QSet<QString>> readKnownCloud(const PrefStore &prefs, const QString &key, const QString &field,
                                            const QString &owner)
{
    const QJsonObject stored = prefs.getObjectOrEmpty(key);
    if (!stored.contains(field) || stored.value(kKnownOwner).toString() != owner)
        return std::nullopt;
    QSet<QString> ids;
    for (const QJsonValue &id : stored.value(field).toArray())
        ids.insert(id.toString());
    return ids;
}

void writeKnownCloud(PrefStore &prefs, const QString &key, const QString &field, const QString &owner,
                     const QSet<QString> &ids)
{
    QStringList sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    prefs.setJson(key, QJsonObject{{kKnownOwner, owner}, {field, QJsonArray::fromStringList(sorted)}});
}

void applyConfirmed(QSet<QString> &ids, const OutboxEntry &entry)
{
    if (entry.op == OutboxEntry::Op::Add || entry.op == OutboxEntry::Op::AddIfNewer)
        ids.insert(entry.itemId);
    else if (entry.op == OutboxEntry::Op::Remove)
        ids.remove(entry.itemId);
}

void recordConfirmed(PrefStore &prefs, const QString &key, const QString &field, const QString &owner,
                     const OutboxEntry &entry)
{
    QSet<QString> known = readKnownCloud(prefs, key, field, owner).value_or(QSet<QString>{});
    applyConfirmed(known, entry);
    writeKnownCloud(prefs, key, field, owner, known);
}

}  // namespace velmora
