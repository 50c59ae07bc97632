#pragma once

// The demo server's Emby library as a source, signed in as the demo user adding it would be.

#include "data/sources/iptv_provider.h"

#include <QCoroTask>
#include <QString>

namespace velmora::demo {

// base: the demo server's URL; the library is under "/emby".
[[nodiscard]] QCoro::Task<IptvProvider> demoLibrarySource(QString base);

}  // namespace velmora::demo
