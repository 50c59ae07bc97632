#include "data/player/channel_track_overrides_notifier.h"

#include "platform/json_key_order.h"
#include "platform/json_values.h"
#include "platform/json_writer.h"
#include "platform/state/instantiate.h"

#include <QJsonObject>

#include <algorithm>

namespace velmora {

namespace {

ChannelTrackOverrides decode(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const QJsonObject object = parseJson(bytes, prefkeys::channelTrackOverrides.text(), Recovery::Transient).object();
    ChannelTrackOverrides overrides;
    for (const QString &channelId : jsonObjectKeyOrder(bytes)) {
        const QJsonValue v = object.value(channelId);
        if (!v.isObject())
            throw ProgrammingError(QStringLiteral("A stored track override is not an object"));
        overrides.append({channelId, ChannelTrackOverride::fromJson(v.toObject())});
    }
    return overrides;
}

// The channel ids keep the order they were set in.
QString encode(const ChannelTrackOverrides &overrides)
{
    QJsonObject object;
    QList<JsonField> order;
    for (const auto &[channelId, override] : overrides) {
        object.insert(channelId, override.toJson());
        order.append({channelId, ChannelTrackOverride::jsonOrder()});
    }
    return QString::fromUtf8(writeJson(object, JsonOrder(order)));
}

std::optional<QString> noneWhenEmpty(QString language)
{
    if (language.isEmpty())
        return std::nullopt;
    return language;
}

}  // namespace

std::optional<ChannelTrackOverride> findTrackOverride(const ChannelTrackOverrides &overrides, const QString &channelId)
{
    for (const auto &entry : overrides)
        if (entry.first == channelId)
            return entry.second;
    return std::nullopt;
}

ChannelTrackOverrides foldTrackOverrides(const ChannelTrackOverrides &overrides, const SourceFolds &folds)
{
    if (folds.isEmpty())
        return overrides;
    ChannelTrackOverrides result;
    for (const auto &[channelId, override] : overrides) {
        const QString id = folds.itemId(channelId);
        auto held = std::find_if(result.begin(), result.end(), [&](const auto &e) { return e.first == id; });
        if (held == result.end())
            result.append({id, override});
        else if (id == channelId)
            held->second = override;  // the kept copy's own choice wins over a folded copy's
    }
    return result;
}

QCoro::Task<ChannelTrackOverrides> ChannelTrackOverridesNotifier::build(Ref ref)
{
    m_deps = co_await StoreDeps::watch(ref, StoreDeps::Needs::Prefs);
    const SourceFolds folds = co_await ref.watchAsync(sourceFoldsProvider);
    ChannelTrackOverrides overrides;
    try {
        const QString text = m_deps.prefs->getString(prefkeys::channelTrackOverrides.text()).value_or(QString());
        if (text.isEmpty())
            co_return overrides;
        overrides = decode(text);
    } catch (...) {
        // Unreadable overrides are only a convenience lost; the next change rewrites the entry.
        co_return ChannelTrackOverrides{};
    }
    // The choices made on a copy of a source folded away move to the copy kept.
    const ChannelTrackOverrides folded = foldTrackOverrides(overrides, folds);
    if (folded != overrides)
        m_deps.prefs->setString(prefkeys::channelTrackOverrides.text(), encode(folded));
    co_return folded;
}

QCoro::Task<> ChannelTrackOverridesNotifier::persist(ChannelTrackOverrides overrides)
{
    m_deps.prefs->setString(prefkeys::channelTrackOverrides.text(), encode(overrides));
    co_return;
}

QCoro::Task<> ChannelTrackOverridesNotifier::update(
    QString channelId, std::function<ChannelTrackOverride(std::optional<ChannelTrackOverride>)> next)
{
    const Change change = [channelId, next](ChannelTrackOverrides overrides) -> std::optional<ChannelTrackOverrides> {
        const ChannelTrackOverride override = next(findTrackOverride(overrides, channelId));
        auto it = std::find_if(overrides.begin(), overrides.end(), [&](const auto &e) { return e.first == channelId; });
        if (!override.isSet()) {
            if (it != overrides.end())
                overrides.erase(it);
        } else if (it != overrides.end()) {
            it->second = override;
        } else {
            overrides.append({channelId, override});
        }
        return overrides;
    };
    co_await mutate(change);
}

QCoro::Task<> ChannelTrackOverridesNotifier::set(QString channelId, ChannelTrackOverride override)
{
    return update(std::move(channelId), [override](const auto &) { return override; });
}

QCoro::Task<> ChannelTrackOverridesNotifier::setAudio(QString channelId, QString language)
{
    return update(std::move(channelId), [language](const std::optional<ChannelTrackOverride> &current) {
        return ChannelTrackOverride{noneWhenEmpty(language), current ? current->s : std::nullopt};
    });
}

QCoro::Task<> ChannelTrackOverridesNotifier::setSubtitle(QString channelId, QString language)
{
    return update(std::move(channelId), [language](const std::optional<ChannelTrackOverride> &current) {
        return ChannelTrackOverride{current ? current->a : std::nullopt, noneWhenEmpty(language)};
    });
}

const AsyncNotifierProvider<ChannelTrackOverridesNotifier> channelTrackOverridesProvider(
    {.name = "channelTrackOverridesProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, ChannelTrackOverridesNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, ChannelTrackOverridesNotifier);

}  // namespace velmora
