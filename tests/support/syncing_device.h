#pragma once

// One installation signed in to a fake account server's account, for the cloud outbox's tests: its stores
// outlive restart(), as on disk.

#include "container_builder.h"
#include "data/account/sync/cloud_notice.h"
#include "data/account/sync/cloud_outbox.h"
#include "data/favorites/favorites_notifier.h"
#include "data/favorites/recents_notifier.h"
#include "fake_account_server.h"
#include "record_fields.h"
#include "task_wait.h"

#include <QJsonArray>

namespace velmora::test {

struct SyncingDevice
{
    ContainerBuilder setup;
    std::unique_ptr<ProviderContainer> container;
    // Whether a start also loads the recents (and so pulls them).
    bool withRecents;

    SyncingDevice(const FakeAccountServer &server, const QString &userId, bool recents = false)
        : withRecents(recents)
    {
        setup.withAccountServer(server).signedInAs(server, userId);
        restart();
    }
    void restart()
    {
        container.reset();
        container = setup.build();
        (void)runTask(container->readAsync(favoritesProvider));
        if (withRecents)
            (void)runTask(container->readAsync(recentsProvider));
    }
    [[nodiscard]] QStringList favorites() const
    {
        const auto state = container->read(favoritesProvider);
        const auto *ids = state.valueOrNull();
        return ids ? *ids : QStringList{};
    }
    [[nodiscard]] QStringList recents() const
    {
        const auto state = container->read(recentsProvider);
        const auto *ids = state.valueOrNull();
        return ids ? *ids : QStringList{};
    }
    [[nodiscard]] bool toggle(const QString &id) const
    {
        return runTask(container->notifier(favoritesProvider)->toggle(id)).ok();
    }
    [[nodiscard]] bool play(const QString &id) const
    {
        return runTask(container->notifier(recentsProvider)->push(id)).ok();
    }
    // Favourite changes still queued.
    [[nodiscard]] qsizetype waiting() const
    {
        return container->notifier(favoritesProvider)->outbox().entries().size();
    }
    [[nodiscard]] bool settled() const
    {
        return container->notifier(favoritesProvider)->outbox().entries().isEmpty()
               && container->notifier(recentsProvider)->outbox().entries().isEmpty();
    }
    [[nodiscard]] CloudNotice notice() const { return container->read(cloudNoticeProvider); }
};

// Whether every change the device queued for the account has been confirmed: its outboxes hold no entry.
inline bool outboxesEmpty(const PrefStore &prefs)
{
    for (const QString &key : prefs.keys())
        if (key.contains(QLatin1String("_outbox")) && !prefs.getObjectOrEmpty(key).value("entries").toArray().isEmpty())
            return false;
    return true;
}

// A channel may hold several records (two devices, a change sent again as an earlier run of the app
// ended): the account's favourites are their set.
inline QStringList cloudFavorites(const FakeAccountServer &server)
{
    QStringList ids = field(server.records("favorites"), "channelId");
    ids.removeDuplicates();
    ids.sort();
    return ids;
}

}  // namespace velmora::test
