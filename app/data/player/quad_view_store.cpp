#include "data/player/quad_view_store.h"

#include "platform/json_values.h"
#include "platform/services.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

namespace velmora {

namespace {

std::optional<QJsonArray> storedArray(const PrefStore &prefs, const QString &key)
{
    const std::optional<QString> text = prefs.getString(key);
    if (!text || text->isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isArray())
        return std::nullopt;
    return document.array();
}

}  // namespace

QuadViewStore::QuadViewStore(std::shared_ptr<PrefStore> prefs)
    : m_prefs(std::move(prefs))
{
}

int QuadViewStore::connectionBudget() const
{
    std::optional<qint64> stored;
    try {
        stored = m_prefs->getInt(kQuadBudgetKey);
    } catch (const std::exception &) {
        // Not a number: the default stands.
    }
    return int(std::clamp<qint64>(stored.value_or(4), 2, 4));
}

void QuadViewStore::setConnectionBudget(int budget)
{
    m_prefs->setInt(kQuadBudgetKey, std::clamp(budget, 2, 4));
    m_prefs->sync();
}

void QuadViewStore::saveLastLayout(const QStringList &ids)
{
    m_prefs->setJson(kQuadLastLayoutKey, QJsonArray::fromStringList(ids));
    m_prefs->sync();
}

bool QuadViewStore::hasLastLayout() const
{
    const std::optional<QString> text = m_prefs->getString(kQuadLastLayoutKey);
    return text && !text->isEmpty();
}

std::optional<QStringList> QuadViewStore::lastLayout() const
{
    const std::optional<QJsonArray> array = storedArray(*m_prefs, kQuadLastLayoutKey);
    if (!array)
        return std::nullopt;
    QStringList ids;
    for (const QJsonValue &value : *array)
        ids << jsonValueAsText(value);
    return ids;
}

QList<QuadPreset> QuadViewStore::loadPresets() const
{
    QList<QuadPreset> presets;
    const std::optional<QJsonArray> array = storedArray(*m_prefs, kQuadPresetsKey);
    for (const QJsonValue &entry : array.value_or(QJsonArray())) {
        if (!entry.isObject())
            continue;
        const QJsonObject object = entry.toObject();
        QuadPreset preset{.name = jsonValueAsText(object.value(QLatin1String("name"))), .ids = {}};
        for (const QJsonValue &id : object.value(QLatin1String("ids")).toArray())
            preset.ids << jsonValueAsText(id);
        if (!preset.name.trimmed().isEmpty())
            presets << preset;
    }
    return presets;
}

void QuadViewStore::storePresets(const QList<QuadPreset> &presets)
{
    QJsonArray array;
    for (const QuadPreset &preset : presets)
        array.append(QJsonObject{{QStringLiteral("name"), preset.name},
                                 {QStringLiteral("ids"), QJsonArray::fromStringList(preset.ids)}});
    m_prefs->setJson(kQuadPresetsKey, array, JsonOrder::each({"name", "ids"}));
    m_prefs->sync();
}

std::optional<QString> QuadViewStore::savePreset(const QString &name, const QStringList &ids)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QList<QuadPreset> presets{{.name = trimmed, .ids = ids}};
    for (const QuadPreset &old : loadPresets())
        if (old.name.toLower() != trimmed.toLower())
            presets << old;
    storePresets(presets.mid(0, kMaxPresets));
    saveLastLayout(ids);
    return trimmed;
}

const FutureProvider<std::shared_ptr<QuadViewStore>> quadViewStoreProvider(
    [](Ref ref) -> QCoro::Task<std::shared_ptr<QuadViewStore>> {
        std::shared_ptr<PrefStore> prefs = co_await ref.watchAsync(sharedPrefsProvider);
        co_return std::make_shared<QuadViewStore>(std::move(prefs));
    },
    {.name = "quadViewStoreProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<QuadViewStore>);

}  // namespace velmora
