#include "data/library/hidden_continue_notifier.h"

#include "data/profiles/profiles_notifier.h"
#include "data/store/pref_keys.h"
#include "platform/services.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmora {

QStringList HiddenContinueNotifier::decode(const std::optional<QString> &stored)
{
    if (!stored || stored->isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isArray())
        return {};
    QStringList keys;
    for (const QJsonValue &value : doc.array()) {
        if (!value.isString())
            return {};
        if (!keys.contains(value.toString()))
            keys.append(value.toString());
    }
    return keys;
}

QString HiddenContinueNotifier::key() const
{
    return prefkeys::continueWatchingHidden.of(m_pid);
}

QCoro::Task<QStringList> HiddenContinueNotifier::build(Ref ref)
{
    m_prefs = co_await ref.watchAsync(sharedPrefsProvider);
    m_pid = ref.watch(currentProfileIdProvider);
    std::optional<QString> stored;
    try {
        stored = m_prefs->getString(key());
    } catch (const ProgrammingError &) {
        // Not text: as unreadable as malformed text, and overwritten by the next hide.
    }
    co_return decode(stored);
}

QCoro::Task<> HiddenContinueNotifier::persist(QStringList keys)
{
    m_prefs->setJson(key(), QJsonArray::fromStringList(keys));
    co_return;
}

QCoro::Task<> HiddenContinueNotifier::hide(QString rowKey)
{
    const Change change = [rowKey](QStringList current) -> std::optional<QStringList> {
        if (current.contains(rowKey))
            return std::nullopt;
        current.append(rowKey);
        return current;
    };
    co_await mutate(change);
}

const AsyncNotifierProvider<HiddenContinueNotifier> hiddenContinueProvider({.name = "hiddenContinueProvider"});

VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, HiddenContinueNotifier);

}  // namespace velmora
