#pragma once

// Copies of one source folded into the copy every device keeps, as this device folded them:
// "providers_folded" holds {"<folded source id>": "<kept source id>", ...}. What pointed at a folded copy
// (a favourite, a recent, a position, line-up filters, a track choice) moves to the kept one when its store
// is next built, so a fold loses nothing a user made, also after a kill right after the fold was stored.
// Channel and item ids begin with their source id and ":" ("<source id>:<rest>").

#include "platform/state/state.h"
#include "platform/store/pref_store.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace velmora {

struct SourceFolds
{
    // Folded source id to the id of the copy it was folded into.
    QHash<QString, QString> into;

    // The copy a source id ends in, following later folds; the id itself when it was never folded.
    [[nodiscard]] QString keptId(const QString &sourceId) const;
    // The item id with its source id replaced by the kept copy's; unchanged when its source was not folded.
    [[nodiscard]] QString itemId(const QString &id) const;
    // The folded ids whose copy ends in keptSourceId.
    [[nodiscard]] QStringList foldedInto(const QString &keptSourceId) const;
    [[nodiscard]] bool isEmpty() const { return into.isEmpty(); }

    friend bool operator==(const SourceFolds &, const SourceFolds &) = default;
};

// One item id moved by a fold: from the folded copy's form to the kept one's.
using MovedId = QPair<QString, QString>;

// The ids with their folded sources replaced, each id once, in order (the first place of an id that two
// folded ids end in); moved: every id that changed, with its new form.
[[nodiscard]] QStringList foldItemIds(const QStringList &ids, const SourceFolds &folds,
                                      QList<MovedId> *moved = nullptr);

[[nodiscard]] SourceFolds readSourceFolds(const PrefStore &prefs);
// Adds the folds (folded id to kept id) to the stored ones. A source id still in use (live) is no longer
// folded; a fold of a copy into itself is no fold. Whether the stored folds changed.
bool recordSourceFolds(PrefStore &prefs, const QList<QPair<QString, QString>> &folds, const QStringList &live);

// The stored folds; invalidated when the sources fold again, so the stores built on them are built again.
extern const FutureProvider<SourceFolds> sourceFoldsProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, SourceFolds);

}  // namespace velmora
