#pragma once

// The base of a test fixture with one container at a time over the builder's stores: set the builder up in
// the fixture's constructor, then restart(). Each restart() is a new run of the application over the same
// stores; the old container goes first.

#include "container_builder.h"

#include <memory>

namespace velmora::test {

struct ContainerFixture
{
    ContainerBuilder setup;
    std::shared_ptr<MemoryPrefStore> prefs = setup.prefs();
    std::unique_ptr<ProviderContainer> container;

    void restart()
    {
        container.reset();
        container = setup.build();
    }
};

}  // namespace velmora::test
