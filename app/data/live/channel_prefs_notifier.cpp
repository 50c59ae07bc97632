#include "data/live/channel_prefs_notifier.h"

#include "platform/errors.h"
#include "platform/json_values.h"

#include <QJsonDocument>

namespace velmora {

namespace {

ChannelPrefs parseStored(const std::optional<QString> &text, const QString &providerId)
{
    if (!text || text->isEmpty())
        return {};
    const QJsonDocument document =
        parseJson(text->toUtf8(), QStringLiteral("the line-up filters of %1").arg(providerId));
    if (!document.isObject())
        throw ProgrammingError(QStringLiteral("The stored line-up filters of %1 are not a JSON object").arg(providerId));
    return ChannelPrefs::fromJson(document.object());
}

}  // namespace

QString ChannelPrefsNotifier::localKey(const QString &providerId)
{
    return QStringLiteral("channel_prefs.") + providerId;
}

QCoro::Task<ChannelPrefs> ChannelPrefsNotifier::build(Ref ref, QString providerId)
{
    m_providerId = providerId;
    m_prefs = co_await ref.watchAsync(sharedPrefsProvider);
    m_sync = co_await ref.watchAsync(syncRepoProvider);
    auto prefs = m_prefs;
    auto sync = m_sync;

    ChannelPrefs local = parseStored(prefs->getString(localKey(providerId)), providerId);
    if (sync->isSignedIn()) {
        std::optional<ChannelPrefs> cloud;
        try {
            cloud = co_await sync->pullChannelPrefs(providerId);
        } catch (...) {
            // The account's copy is optional; the local filters stand.
        }
        if (cloud) {
            prefs->setString(localKey(providerId),
                             QString::fromUtf8(QJsonDocument(cloud->toJson()).toJson(QJsonDocument::Compact)));
            local = *cloud;
        }
    }
    co_return local;
}

QCoro::Task<> ChannelPrefsNotifier::replace(ChannelPrefs prefs)
{
    auto self = keepAlive();
    auto turn = co_await m_mutations.acquire();
    co_await storesTaken();
    co_await save(std::move(prefs));
}

QCoro::Task<> ChannelPrefsNotifier::reset()
{
    auto self = keepAlive();
    auto turn = co_await m_mutations.acquire();
    co_await storesTaken();
    co_await save(ChannelPrefs{});
}

QCoro::Task<> ChannelPrefsNotifier::markSetupCompleted()
{
    auto self = keepAlive();
    auto turn = co_await m_mutations.acquire();
    const AsyncValue<ChannelPrefs> current = state();
    ChannelPrefs prefs;
    if (current.hasValue())
        prefs = *current.value();
    else
        prefs = co_await future();
    if (prefs.setupCompleted)
        co_return;
    co_await save(prefs.copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true));
}

QCoro::Task<> ChannelPrefsNotifier::storesTaken()
{
    try {
        co_await future();
    } catch (...) {
        // A corrupt stored record fails the build after the stores were taken; saving over it is how the
        // user clears it.
    }
    if (!m_prefs || !m_sync)
        throw ProgrammingError(QStringLiteral("The line-up filters of %1 are not loaded").arg(m_providerId));
}

QCoro::Task<> ChannelPrefsNotifier::save(ChannelPrefs prefs)
{
    auto store = m_prefs;
    auto sync = m_sync;
    const QString providerId = m_providerId;
    store->setString(localKey(providerId),
                     QString::fromUtf8(QJsonDocument(prefs.toJson()).toJson(QJsonDocument::Compact)));
    setData(prefs);
    try {
        co_await sync->pushChannelPrefs(providerId, std::move(prefs));
    } catch (...) {
        // The push is best effort; the local change stands.
    }
}

const AsyncNotifierProviderFamily<ChannelPrefsNotifier, QString> channelPrefsProvider(
    {.name = "channelPrefsProvider"});

}  // namespace velmora
