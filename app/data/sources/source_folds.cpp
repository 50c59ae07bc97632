#include "data/sources/source_folds.h"

#include "data/store/pref_keys.h"
#include "platform/services.h"
#include "platform/state/instantiate.h"

#include <QJsonObject>
#include <QSet>

namespace velmora {

namespace {

// A chain longer than this is a loop written by hand; it ends where it stands.
constexpr int kMostFoldsInARow = 16;

}  // namespace

QString SourceFolds::keptId(const QString &sourceId) const
{
    QString id = sourceId;
    for (int hop = 0; hop < kMostFoldsInARow; ++hop) {
        const auto next = into.constFind(id);
        if (next == into.cend() || *next == sourceId)
            break;
        id = *next;
    }
    return id;
}

QString SourceFolds::itemId(const QString &id) const
{
    const qsizetype colon = id.indexOf(QLatin1Char(':'));
    if (colon <= 0 || into.isEmpty())
        return id;
    const QString source = id.left(colon);
    const QString kept = keptId(source);
    return kept == source ? id : kept + id.mid(colon);
}

QStringList SourceFolds::foldedInto(const QString &keptSourceId) const
{
    QStringList folded;
    for (auto it = into.cbegin(); it != into.cend(); ++it)
        if (it.key() != keptSourceId && keptId(it.key()) == keptSourceId)
            folded.append(it.key());
    folded.sort();
    return folded;
}

QStringList foldItemIds(const QStringList &ids, const SourceFolds &folds, QList<MovedId> *moved)
{
    if (folds.isEmpty())
        return ids;
    QStringList result;
    QSet<QString> seen;
    for (const QString &id : ids) {
        const QString now = folds.itemId(id);
        if (now != id && moved)
            moved->append({id, now});
        if (seen.contains(now))
            continue;
        seen.insert(now);
        result.append(now);
    }
    return result;
}

SourceFolds readSourceFolds(const PrefStore &prefs)
{
    SourceFolds folds;
    const QJsonObject stored = prefs.getObjectOrEmpty(prefkeys::providersFolded.text());
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const QString kept = it.value().toString();
        if (!kept.isEmpty() && kept != it.key())
            folds.into.insert(it.key(), kept);
    }
    return folds;
}

bool recordSourceFolds(PrefStore &prefs, const QList<QPair<QString, QString>> &added, const QStringList &live)
{
    const SourceFolds before = readSourceFolds(prefs);
    SourceFolds folds = before;
    for (const auto &[folded, kept] : added)
        if (folded != kept)
            folds.into.insert(folded, kept);
    for (const QString &id : live)
        folds.into.remove(id);
    // Each fold points straight at the copy it ends in.
    SourceFolds resolved;
    for (auto it = folds.into.cbegin(); it != folds.into.cend(); ++it) {
        const QString kept = folds.keptId(it.key());
        if (kept != it.key())
            resolved.into.insert(it.key(), kept);
    }
    if (resolved == before)
        return false;
    QJsonObject stored;
    for (auto it = resolved.into.cbegin(); it != resolved.into.cend(); ++it)
        stored.insert(it.key(), it.value());
    prefs.setJson(prefkeys::providersFolded.text(), stored);
    return true;
}

const FutureProvider<SourceFolds> sourceFoldsProvider(
    [](Ref ref) -> QCoro::Task<SourceFolds> {
        const std::shared_ptr<PrefStore> prefs = co_await ref.watchAsync(sharedPrefsProvider);
        co_return readSourceFolds(*prefs);
    },
    {.name = "sourceFoldsProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, SourceFolds);

}  // namespace velmora
