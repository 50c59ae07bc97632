#pragma once

// What the multi-view keeps in the preference store: the connection budget last chosen, the last layout
// (four slot ids, rewritten whenever the slots change) and up to twelve named presets, newest first.
// Stored formats: "quad_view.connection_budget.v1" an integer; "quad_view.last.v1" a JSON array of four
// texts; "quad_view.presets.v1" a JSON array of {"name": text, "ids": [text]}.

#include "platform/state/instantiate.h"
#include "platform/state/state.h"
#include "platform/store/pref_store.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velmora {

inline const QString kQuadBudgetKey = QStringLiteral("quad_view.connection_budget.v1");
inline const QString kQuadLastLayoutKey = QStringLiteral("quad_view.last.v1");
inline const QString kQuadPresetsKey = QStringLiteral("quad_view.presets.v1");

struct QuadPreset
{
    QString name;
    QStringList ids;  // slots 1 to 4, "" for an empty slot
    bool operator==(const QuadPreset &) const = default;
};

class QuadViewStore
{
public:
    static constexpr int kMaxPresets = 12;

    explicit QuadViewStore(std::shared_ptr<PrefStore> prefs);

    // Absent gives 4; a stored value outside 2..4 is clamped.
    [[nodiscard]] int connectionBudget() const;
    void setConnectionBudget(int budget);

    void saveLastLayout(const QStringList &ids);
    [[nodiscard]] bool hasLastLayout() const;
    // None when the stored text is not a JSON array.
    [[nodiscard]] std::optional<QStringList> lastLayout() const;

    // Unreadable text counts as none; presets with a blank name are dropped.
    [[nodiscard]] QList<QuadPreset> loadPresets() const;
    void storePresets(const QList<QuadPreset> &presets);
    // The new preset first, then the others whose names differ regardless of case, at most twelve.
    // Returns the trimmed name saved, or none for a blank one (nothing is written then).
    std::optional<QString> savePreset(const QString &name, const QStringList &ids);

private:
    std::shared_ptr<PrefStore> m_prefs;
};

extern const FutureProvider<std::shared_ptr<QuadViewStore>> quadViewStoreProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, std::shared_ptr<QuadViewStore>);

}  // namespace velmora
