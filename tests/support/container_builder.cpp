#include "container_builder.h"

#include "data/account/auth/persisted_auth.h"
#include "data/account/auth/server_url_notifier.h"
#include "data/account/sync/sync_repo.h"
#include "data/store/pref_keys.h"
#include "fake_account_server.h"
#include "platform/services.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>

namespace velmora::test {

namespace {

QCoro::Task<std::shared_ptr<PrefStore>> arriving(std::shared_ptr<PrefStore> prefs, std::chrono::milliseconds delay)
{
    co_await QCoro::sleepFor(delay);
    co_return prefs;
}

}  // namespace

ContainerBuilder &ContainerBuilder::withPrefs(std::shared_ptr<MemoryPrefStore> prefs)
{
    m_prefs = std::move(prefs);
    return *this;
}

ContainerBuilder &ContainerBuilder::withCredentials(std::shared_ptr<MemoryCredentialStore> credentials)
{
    m_credentials = std::move(credentials);
    return *this;
}

ContainerBuilder &ContainerBuilder::prefsArriveAfter(std::chrono::milliseconds delay)
{
    m_prefsDelay = delay;
    return *this;
}

ContainerBuilder &ContainerBuilder::withSync(std::shared_ptr<SyncRepo> sync)
{
    return with(syncRepoProvider.overrideWithValue(std::move(sync)));
}

ContainerBuilder &ContainerBuilder::withClock(std::shared_ptr<Clock> clock)
{
    return with(clockProvider.overrideWithValue(std::move(clock)));
}

ContainerBuilder &ContainerBuilder::withFoldersUnder(const QString &root)
{
    return with(foldersProvider.overrideWithValue(Folders::under(root)));
}

ContainerBuilder &ContainerBuilder::with(ProviderOverride override)
{
    m_overrides.push_back(std::move(override));
    return *this;
}

ContainerBuilder &ContainerBuilder::with(std::vector<ProviderOverride> overrides)
{
    for (ProviderOverride &o : overrides)
        m_overrides.push_back(std::move(o));
    return *this;
}

ContainerBuilder &ContainerBuilder::withProfile(const QString &profileId)
{
    m_prefs->setString(prefkeys::currentProfile.text(), profileId);
    return *this;
}

ContainerBuilder &ContainerBuilder::withSources(const QList<IptvProvider> &sources)
{
    storeSources(*m_prefs, sources);
    return *this;
}

ContainerBuilder &ContainerBuilder::withAccountServer(const FakeAccountServer &server)
{
    m_prefs->setString(kServerUrlPrefKey, server.url());
    return *this;
}

ContainerBuilder &ContainerBuilder::withPersistedAuth(const QString &token, const QJsonObject &entry)
{
    if (!token.isEmpty())
        m_credentials->put(kAuthTokenCredentialKey, token);
    m_prefs->setString(kAuthPrefKey, QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)));
    return *this;
}

ContainerBuilder &ContainerBuilder::signedInAs(const FakeAccountServer &server, const QString &userId)
{
    // An install that signed in has made its first sign-in's upload.
    m_prefs->setBool(kMigratedPrefKey, true);
    return withPersistedAuth(server.tokenFor(userId), QJsonObject{{"model", server.userRecord(userId)}});
}

std::vector<ProviderOverride> ContainerBuilder::overrides() const
{
    std::vector<ProviderOverride> all;
    if (m_prefsDelay.count() > 0)
        all.push_back(sharedPrefsProvider.overrideWith(
            [p = m_prefs, delay = m_prefsDelay](Ref) { return arriving(p, delay); }));
    else
        all.push_back(sharedPrefsProvider.overrideWithValue(m_prefs));
    all.push_back(credentialStoreProvider.overrideWithValue(m_credentials));
    all.insert(all.end(), m_overrides.begin(), m_overrides.end());
    return all;
}

std::unique_ptr<ProviderContainer> ContainerBuilder::build(std::vector<ProviderOverride> extra) const
{
    std::vector<ProviderOverride> all = overrides();
    for (ProviderOverride &o : extra)
        all.push_back(std::move(o));
    return std::make_unique<ProviderContainer>(std::move(all), m_retry);
}

ContainerBuilder &ContainerBuilder::withRetry(RetryPolicy retry)
{
    m_retry = retry;
    return *this;
}

void storeSources(PrefStore &prefs, const QList<IptvProvider> &sources)
{
    QJsonArray list;
    for (const IptvProvider &p : sources)
        list.append(p.toJson());
    prefs.setString(prefkeys::providers.text(), QString::fromUtf8(QJsonDocument(list).toJson()));
}

}  // namespace velmora::test
