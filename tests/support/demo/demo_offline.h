#pragma once

// The demo's offline media: a film saved from the demo panel and an episode whose download failed, and two
// catch-up programmes saved from its guide, one finished and one that the panel refused, all made through
// the application's own downloads and recordings as a user would, so the lists have each kind of row.

#include "platform/state/provider_container.h"

#include <QCoroTask>

namespace velmora::demo {

// Only into empty lists; waits until every transfer it started has ended.
QCoro::Task<> seedOffline(ProviderContainer &container, QString baseUrl);

}  // namespace velmora::demo
