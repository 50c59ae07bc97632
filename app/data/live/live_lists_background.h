#pragma once

// The channel lists of big sources run to hundreds of thousands of entries, so their parse and mapping run
// on a worker (platform/background.h) and the window stays responsive. Same results, in the same order, and
// the same failures as the functions they call.

#include "data/line_up.h"
#include "data/live/xtream_credentials.h"
#include "data/live/xtream_live_lists.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

namespace velmora {

// M3uParser::lineUp: at most kMaxLineupEntries entries; more throws TooManyEntries.
[[nodiscard]] QCoro::Task<LineUp> playlistChannelsInBackground(QByteArray playlist, QString providerId);

namespace xtream {

[[nodiscard]] QCoro::Task<CategoryNames> categoryNamesInBackground(QByteArray body);
[[nodiscard]] QCoro::Task<LineUp> liveChannelsInBackground(QByteArray body, CategoryNames categoryNames,
                                                           QString providerId, XtreamCredentials credentials);

}  // namespace xtream

}  // namespace velmora
