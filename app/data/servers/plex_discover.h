#pragma once

// The Plex metadata service: searching the Plex catalogue and adding or removing watchlist titles. Never
// fails: an empty list or false.

#include "data/servers/plex_client.h"

namespace velmora {

class PlexDiscover
{
public:
    PlexDiscover() = delete;

    // Accept, X-Plex-Token, X-Plex-Client-Identifier, X-Plex-Product, in this order.
    [[nodiscard]] static HttpHeaders headers(const QString &token);
    // The Metadata objects of every search result, in order.
    [[nodiscard]] static QCoro::Task<QList<PlexItem>> search(QString query, QString token);
    [[nodiscard]] static QCoro::Task<bool> setWatchlist(bool add, QString ratingKey, QString token);
    // The Metadata objects of a search reply (never throws).
    [[nodiscard]] static QList<PlexItem> searchResults(const QByteArray &body);
};

}  // namespace velmora
