#pragma once

// Where a download's bytes come from. A Plex film or episode streams as an HLS playlist made on the fly, so
// its saved copy is the media part's own file, asked of its server with that server's token; every other
// item downloads from its stream URL.

#include "data/sources/provider_store.h"

#include <QCoroTask>
#include <QString>

namespace velmora {

// Fails when a Plex server does, or lists no file for the item.
[[nodiscard]] QCoro::Task<QString> downloadSourceUrl(SourceList sources, QString itemId, QString streamUrl);

}  // namespace velmora
