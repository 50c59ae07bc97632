#include "data/account/auth/app_user_auth.h"

#include "data/account/sessions/sessions_repo.h"
#include "data/servers/emby_jellyfin_client.h"
#include "data/sources/providers_cloud.h"
#include "platform/install_id.h"

namespace velmora {

namespace {

const QString kNotSignedIn = QStringLiteral("Not signed in");

QCoro::Task<> registerSession(QString baseUrl, std::shared_ptr<AuthStore> store, CancelToken cancel)
{
    const SessionsRepo repo(std::move(baseUrl), [store] { return store->token(); });
    co_await repo.registerDevice(currentAppVersion(), defaultDeviceLabel(), defaultPlatform(), std::move(cancel));
}

QCoro::Task<QList<IptvProvider>> pullAccountSources(std::shared_ptr<SyncRepo> sync)
{
    co_return co_await sync->area<ProvidersCloud>().pull();
}

}  // namespace

AppUserAuth::AppUserAuth(std::shared_ptr<SyncRepo> sync, QString libraryServer, std::shared_ptr<Clock> clock)
    : m_sync(std::move(sync))
    , m_libraryServer(std::move(libraryServer))
    , m_clock(clock ? std::move(clock) : Clock::system())
{
    if (m_sync && m_sync->connection())
        m_client = m_sync->connection()->sharedClient();
    if (!m_libraryServer.isEmpty()) {
        EmbyServices services = EmbyJellyfinClient::services();
        services.libraryServerUrl = m_libraryServer;
        EmbyJellyfinClient::setServices(services);
    }
    if (!m_client)
        return;
    syncEmbyToken();
    maybeRegisterSession();
    m_subscription = QObject::connect(&m_client->authStore(), &AuthStore::changed, [this] {
        syncEmbyToken();
        maybeRegisterSession();
    });
}

AppUserAuth::~AppUserAuth()
{
    dispose();
}

void AppUserAuth::dispose()
{
    QObject::disconnect(m_subscription);
    m_registrations.cancel();
}

std::optional<AppUser> AppUserAuth::currentUser() const
{
    if (!m_client || !m_client->authStore().record())
        return std::nullopt;
    return AppUser::fromRecord(*m_client->authStore().record());
}

QCoro::Task<> AppUserAuth::persistAuth() const
{
    if (m_sync)
        co_await m_sync->persistAuth();
}

ProvisionContext AppUserAuth::context() const
{
    ProvisionContext context{m_libraryServer, m_client ? m_client->authStore().token() : QString(), m_clock};
    if (m_sync)
        context.accountSources = [sync = m_sync] {
            // Its own copy: GCC 12 may leave a coroutine's parameter pointing at a lambda's capture.
            std::shared_ptr<SyncRepo> repo = sync;
            return pullAccountSources(std::move(repo));
        };
    return context;
}

QCoro::Task<SignOnResult> AppUserAuth::signIn(QString email, QString password, SourceList existing,
                                              ProvisionOps ops) const
{
    if (!m_client)
        throw Exception(QStringLiteral("No account server"));
    const auto self = shared_from_this();
    co_await m_client->authWithPassword(email, password);
    co_await persistAuth();
    co_return co_await refresh(std::move(existing), std::move(ops));
}

QCoro::Task<> AppUserAuth::adoptToken(QString token) const
{
    if (!m_client)
        throw Exception(QStringLiteral("No account server"));
    const auto self = shared_from_this();
    AuthStore &store = m_client->authStore();
    const QString before = store.token();
    const std::optional<QJsonObject> record = store.record();
    store.save(token, std::nullopt);
    try {
        co_await m_client->authRefresh();
    } catch (...) {
        // Unconfirmed, the token would count as a sign-in without an account behind it.
        if (store.token() == token)
            store.save(before, record);
        throw;
    }
    co_await persistAuth();
}

QCoro::Task<SignOnResult> AppUserAuth::refresh(SourceList existing, ProvisionOps ops) const
{
    const std::optional<AppUser> user = currentUser();
    if (!user)
        throw ProgrammingError(kNotSignedIn);
    co_return co_await provision(*user, std::move(existing), std::move(ops), context());
}

QCoro::Task<> AppUserAuth::clearLocalAuth()
{
    const auto self = shared_from_this();
    if (m_client)
        m_client->authStore().clear();
    m_registeredToken.clear();
    syncEmbyToken();
    if (m_sync)
        co_await m_sync->clearPersistedAuth();
}

void AppUserAuth::syncEmbyToken() const
{
    const QString token = m_client ? m_client->authStore().token() : QString();
    EmbyJellyfinClient::setAccountToken(token.isEmpty() ? std::nullopt : std::optional<QString>(token));
}

void AppUserAuth::maybeRegisterSession()
{
    const QString token = m_client->authStore().token();
    if (token.isEmpty() || token == m_registeredToken)
        return;
    m_registeredToken = token;
    [[maybe_unused]] auto registration = registerSession(m_client->baseUrl(), m_client->sharedAuthStore(), m_registrations);
}

const FutureProvider<std::shared_ptr<AppUserAuth>> appUserAuthProvider(
    [](Ref ref) -> QCoro::Task<std::shared_ptr<AppUserAuth>> {
        std::shared_ptr<SyncRepo> sync = co_await ref.watchAsync(syncRepoProvider);
        // Session registration and the library server's sign-in name this install.
        co_await ref.watchAsync(installIdProvider);
        // A build without a site of its own takes the account server in use for it.
        QString site = ref.read(accountServerSettingsProvider).defaultUrl;
        if (site.isEmpty())
            site = co_await ref.watchAsync(serverUrlProvider);
        auto auth = std::make_shared<AppUserAuth>(std::move(sync), libraryServerAddress(site), ref.read(clockProvider));
        ref.onDispose([weak = std::weak_ptr<AppUserAuth>(auth)] {
            if (auto live = weak.lock())
                live->dispose();
        });
        co_return auth;
    },
    {.name = "appUserAuthProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<AppUserAuth>);

}  // namespace velmora
