#include "data/account/auth/server_url_notifier.h"

#include "data/account/auth/server_url.h"
#include "data/account/sync/sync_repo.h"
#include "platform/state/instantiate.h"

namespace velmora {

AccountServerSettings AccountServerSettings::fromBuild()
{
    return {QStringLiteral(VELMORA_ACCOUNT_SERVER_URL),
            QStringLiteral(VELMORA_RETIRED_ACCOUNT_SERVERS).split(QLatin1Char(' '), Qt::SkipEmptyParts)};
}

QCoro::Task<QString> ServerUrlNotifier::build(Ref ref)
{
    m_prefs = co_await ref.watchAsync(sharedPrefsProvider);
    const AccountServerSettings settings = ref.read(accountServerSettingsProvider);
    const ServerUrlChoice choice =
        chooseServerUrl(m_prefs->getString(kServerUrlPrefKey), settings.defaultUrl, settings.retiredUrls);
    if (choice.writeBack)
        m_prefs->setString(kServerUrlPrefKey, choice.url);
    co_return choice.url;
}

QCoro::Task<> ServerUrlNotifier::set(QString url)
{
    auto self = keepAlive();
    co_await future();
    m_prefs->setString(kServerUrlPrefKey, url);
    m_prefs->sync();
    setData(url);
    ref().invalidate(syncRepoProvider);
}

const Provider<AccountServerSettings> accountServerSettingsProvider(
    [](Ref) { return AccountServerSettings::fromBuild(); }, {.name = "accountServerSettingsProvider"});

const AsyncNotifierProvider<ServerUrlNotifier> serverUrlProvider({.name = "serverUrlProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, AccountServerSettings);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, ServerUrlNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, ServerUrlNotifier);

}  // namespace velmora
