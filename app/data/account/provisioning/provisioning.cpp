#include "data/account/provisioning/provisioning.h"

#include "data/live/xtream_api.h"
#include "data/servers/emby_jellyfin_client.h"
#include "platform/errors.h"
#include "platform/json_values.h"
#include "platform/net/redact.h"
#include "platform/state/async_value.h"

#include <QDebug>

namespace velmora {

namespace {

QString lowerUser(const std::optional<QString> &user)
{
    return user.value_or(QString()).toLower();
}

QCoro::Task<> removeQuietly(const ProvisionOps &ops, QString id)
{
    try {
        co_await ops.remove(std::move(id));
    } catch (...) {
        // A source that could not go is tried again at the next provisioning.
    }
}

bool isAccount(const IptvProvider &p, ProviderKind kind, const QString &server, const QString &user)
{
    return p.kind == kind && normalisedServer(p.server.value_or(QString())) == normalisedServer(server)
        && lowerUser(p.username) == user.toLower();
}

std::optional<IptvProvider> findAccount(const SourceList &kept, ProviderKind kind, const QString &server,
                                        const QString &user)
{
    for (const IptvProviderPtr &p : kept)
        if (isAccount(*p, kind, server, user))
            return *p;
    return std::nullopt;
}

// The copy of the live account the account holds: a shared one, else its oldest own one. None when the
// account's copy cannot be read.
QCoro::Task<std::optional<IptvProvider>> heldByTheAccount(const ProvisionContext &context, XtreamAccount live)
{
    if (!context.accountSources)
        co_return std::nullopt;
    QList<IptvProvider> held;
    try {
        held = co_await context.accountSources();
    } catch (...) {
        co_return std::nullopt;  // a copy of its own then, folded into the account's once it can be read
    }
    std::optional<IptvProvider> found;
    for (const IptvProvider &p : std::as_const(held)) {
        if (!isAccount(p, ProviderKind::xtream, live.server, live.user))
            continue;
        if (p.shared)
            co_return p;
        if (!found)
            found = p;
    }
    co_return found;
}

QCoro::Task<> foldQuietly(const ProvisionOps &ops, QString from, QString into)
{
    if (!ops.fold) {
        co_await removeQuietly(ops, std::move(from));
        co_return;
    }
    try {
        co_await ops.fold(std::move(from), std::move(into));
    } catch (...) {
        // Folded again at the next provisioning or merge.
    }
}

// Only reports: the console line, without the password the player-API URL carries.
QCoro::Task<> verifyLiveAccount(XtreamAccount account)
{
    try {
        const XtreamApi api(XtreamCredentials(account.server, account.user, account.password));
        const QJsonObject info = co_await api.accountInfo();
        const QJsonObject userInfo = info.value(QStringLiteral("user_info")).toObject();
        if (jsonValueAsText(userInfo.value(QStringLiteral("auth"))) == QLatin1String("0"))
            qWarning().noquote() << "xtream verify: server rejected creds (auth=0)";
    } catch (...) {
        qWarning().noquote() << redact(QStringLiteral("xtream verify: ") + failureMessage(std::current_exception()));
    }
}

QCoro::Task<std::optional<IptvProvider>> provideLibrary(const AppUser &user, const QString &libraryUser,
                                                        const SourceList &kept, const ProvisionOps &ops,
                                                        const ProvisionContext &context, QStringList &removed)
{
    std::optional<IptvProvider> library = findAccount(kept, ProviderKind::emby, context.libraryServer, libraryUser);
    if (library) {
        const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(*library);
        const bool valid = co_await client.validateSession();
        if (!valid) {
            removed.append(library->id);
            co_await removeQuietly(ops, library->id);
            library.reset();
        }
    }
    if (library)
        co_return library;
    const EmbyLogin login =
        co_await EmbyJellyfinClient::authenticate(context.libraryServer, libraryUser, user.embyPass.value_or(QString()));
    IptvProvider made;
    made.id = QStringLiteral("emby_") + QString::number(context.clock->nowMs());
    made.name = kLibraryProviderName;
    made.kind = ProviderKind::emby;
    made.server = context.libraryServer;
    made.username = libraryUser;
    made.connectionLimit = IptvProvider::defaultConnectionLimit;
    made.token = login.accessToken;
    made.userId = login.userId;
    co_await ops.add(made);
    co_return made;
}

}  // namespace

QString libraryServerAddress(const QString &siteBase)
{
    const QString site = normalisedServer(siteBase);
    return site.isEmpty() ? QString() : site + QStringLiteral("/emby");
}

QString normalisedServer(const QString &url)
{
    QString text = url.trimmed();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

QCoro::Task<SignOnResult> provision(AppUser user, SourceList existing, ProvisionOps ops, ProvisionContext context)
{
    QStringList warnings;
    EmbyJellyfinClient::setAccountToken(context.accountToken);
    {
        // Only warms the LAN address for later; nobody waits for it.
        [[maybe_unused]] auto probe = EmbyJellyfinClient::probeLan();
    }

    // Emby sources of any server but the account's library go, whoever added them. Without a library
    // server (no site at all) there is nothing to tell them apart from, and nothing goes.
    const bool hasLibraryServer = !context.libraryServer.isEmpty();
    SourceList kept;
    QStringList removed;
    for (const IptvProviderPtr &p : existing) {
        if (hasLibraryServer && p->kind == ProviderKind::emby
            && p->server.value_or(QString()) != context.libraryServer) {
            removed.append(p->id);
            co_await removeQuietly(ops, p->id);
            continue;
        }
        kept.append(p);
    }

    const QString libraryUser = user.embyUser.value_or(user.email);
    std::optional<IptvProvider> library;
    if (hasLibraryServer && user.libraryEnabled && !user.embyPass.value_or(QString()).isEmpty()) {
        std::exception_ptr failure;
        try {
            library = co_await provideLibrary(user, libraryUser, kept, ops, context, removed);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            warnings.append(kLibraryWarning + failureMessage(failure));
    }

    const std::optional<XtreamAccount> live = user.effectiveXtream();
    std::optional<IptvProvider> liveProvider;
    if (live) {
        liveProvider = findAccount(kept, ProviderKind::xtream, live->server, live->user);
        if (!liveProvider) {
            // One copy per account: the one another device made is taken before this device makes its own.
            const std::optional<IptvProvider> held = co_await heldByTheAccount(context, *live);
            IptvProvider made;
            if (held) {
                made = *held;
            } else {
                made.id = QStringLiteral("xt_") + QString::number(context.clock->nowMs());
                made.name = kLiveProviderName;
                made.kind = ProviderKind::xtream;
                made.server = live->server;
                made.username = live->user;
                made.password = live->password;
                made.connectionLimit = IptvProvider::defaultConnectionLimit;
            }
            std::exception_ptr failure;
            try {
                co_await ops.add(made);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                warnings.append(kLiveWarning + failureMessage(failure));
            } else {
                liveProvider = made;
                if (!held) {
                    [[maybe_unused]] auto verification = verifyLiveAccount(*live);
                }
            }
        }
    }

    // Sources already removed above are not removed twice.
    SourceList remaining;
    for (const IptvProviderPtr &p : kept)
        if (!removed.contains(p->id))
            remaining.append(p);
    co_await dedupKind(ProviderKind::emby, library, context.libraryServer, libraryUser, remaining, ops);
    const QString liveServer = live ? live->server : QString();
    const QString liveUser = live ? live->user : QString();
    co_await dedupKind(ProviderKind::xtream, liveProvider, liveServer, liveUser, remaining, ops);
    co_return SignOnResult{std::move(user), std::move(warnings)};
}

QCoro::Task<> dedupKind(ProviderKind kind, std::optional<IptvProvider> keep, QString targetServer,
                        QString targetUser, SourceList kept, ProvisionOps ops)
{
    if (!keep)
        co_return;
    const QString s = normalisedServer(targetServer);
    const QString u = targetUser.trimmed().toLower();
    const QString ks = normalisedServer(keep->server.value_or(QString()));
    const QString ku = keep->username.value_or(QString()).trimmed().toLower();
    for (const IptvProviderPtr &p : kept) {
        if (p->kind != kind || p->id == keep->id)
            continue;
        const QString h = normalisedServer(p->server.value_or(QString()));
        const QString m = p->username.value_or(QString()).trimmed().toLower();
        const bool duplicate = h == ks && m == ku;
        const bool sameAccount = h == s && m == u;
        const bool otherServer = !s.isEmpty() && h != s && h != ks;
        if (duplicate || sameAccount)
            co_await foldQuietly(ops, p->id, keep->id);
        else if (otherServer)
            co_await removeQuietly(ops, p->id);
    }
}

}  // namespace velmora
