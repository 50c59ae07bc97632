#pragma once

// The subject of a failed fetch from a configured source, named as the user named it.

#include "data/sources/iptv_provider.h"
#include "platform/failure_text.h"

namespace velmora {

// item in a sentence's words ("this series"); the server is the source's name, empty without one.
[[nodiscard]] FailureSubject sourceFailure(const IptvProviderPtr &source, const QString &item);

}  // namespace velmora
