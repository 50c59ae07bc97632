#pragma once

// A container over a memory preference store and a FakeSyncRepo; restart() builds a fresh container over
// the same store, like a new run of the application.

#include "container_fixture.h"
#include "data/profiles/profiles_notifier.h"
#include "fake_sync_repo.h"
#include "task_wait.h"

#include <memory>

namespace velmora::test {

struct StoreFixture : ContainerFixture
{
    std::shared_ptr<FakeSyncRepo> sync = std::make_shared<FakeSyncRepo>();

    explicit StoreFixture(const QString &profileId = QStringLiteral("default"))
    {
        setup.withProfile(profileId).withSync(sync);
        restart();
    }
    [[nodiscard]] bool switchProfile(const QString &id)
    {
        return runTask(container->notifier(currentProfileIdProvider)->set(id)).ok();
    }
    [[nodiscard]] QString stored(const QString &key) const { return prefs->getString(key).value_or(QString()); }
};

}  // namespace velmora::test
