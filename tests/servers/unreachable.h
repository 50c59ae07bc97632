#pragma once

#include "fake_server.h"

namespace velmora::test {

// A closed port on 127.0.0.1: the address of a FakeServer that is gone.
[[nodiscard]] inline QString unreachableUrl()
{
    FakeServer gone;
    return gone.url();
}

}  // namespace velmora::test
