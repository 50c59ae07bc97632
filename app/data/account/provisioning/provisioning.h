#pragma once

// Provisioning: the account's library and live-TV account made or repaired in the source list, stale
// and duplicate sources of those two kinds removed. Each add and remove is awaited in turn. Library
// sign-in and adding the live source fail into warnings; removals, the LAN probe and the live account's
// verification never fail it.

#include "data/account/provisioning/sign_on_result.h"
#include "data/sources/provider_store.h"
#include "platform/clock.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace velmora {

inline const QString kLibraryProviderName = QStringLiteral("My Library");
inline const QString kLiveProviderName = QStringLiteral("Live TV");
inline const QString kLibraryWarning = QStringLiteral("Emby sign-in failed: ");
inline const QString kLiveWarning = QStringLiteral("Live TV unavailable: ");

// The source list's own operations: add appends, saves and pushes; remove drops, saves and deletes; fold
// (from, into) keeps one of two copies of one source and moves what pointed at the other to it (remove
// stands in without it).
struct ProvisionOps
{
    std::function<QCoro::Task<>(IptvProvider)> add;
    std::function<QCoro::Task<>(QString)> remove;
    std::function<QCoro::Task<>(QString, QString)> fold{};
};

struct ProvisionContext
{
    QString libraryServer;   // the account's library server address; empty: no library handling at all
    QString accountToken;    // empty while signed out
    std::shared_ptr<Clock> clock = Clock::system();
    // The account's own copy of the sources, oldest first (see ProvidersCloud::pull); a live-TV account the
    // account holds already is taken from there before one is made. None, or a failure: nothing is found.
    std::function<QCoro::Task<QList<IptvProvider>>()> accountSources{};
};

// The product web site followed by "/emby"; empty without a site.
[[nodiscard]] QString libraryServerAddress(const QString &siteBase);

// Trimmed, every trailing "/" removed.
[[nodiscard]] QString normalisedServer(const QString &url);

[[nodiscard]] QCoro::Task<SignOnResult> provision(AppUser user, SourceList existing, ProvisionOps ops,
                                                  ProvisionContext context);

// Among kept, folds into keep the other sources of kind that duplicate it or belong to the target account,
// and removes those on a server that is neither the target's nor keep's. Nothing without keep; failures
// are ignored.
[[nodiscard]] QCoro::Task<> dedupKind(ProviderKind kind, std::optional<IptvProvider> keep, QString targetServer,
                                      QString targetUser, SourceList kept, ProvisionOps ops);

}  // namespace velmora
