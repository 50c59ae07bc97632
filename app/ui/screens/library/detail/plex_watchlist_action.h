#pragma once

// Adding a film or a series of the library to the linked Plex account's watchlist, through Plex Discover.
// Its snack bars go to the window it started in, so they still show after the page that started it went.

#include "platform/state/state.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace velmora {

class SnackBarHost;

enum class WatchlistTitleKind { movie, show };

struct WatchlistTitle
{
    WatchlistTitleKind kind = WatchlistTitleKind::movie;
    QString title;
    std::optional<QString> year;
};

// The Discover query: the title, and a blank and the year when there is one.
[[nodiscard]] QString watchlistQuery(const WatchlistTitle &title);

// Silent without a linked account (a token); otherwise "Searching Plex Discover…", then the outcome.
[[nodiscard]] QCoro::Task<> addToPlexWatchlist(ProviderContainer &container, SnackBarHost *messenger,
                                               WatchlistTitle title);

}  // namespace velmora
