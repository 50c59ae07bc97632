#pragma once

// The account's servers from the Plex account service's resources document (XML). Pure, so the fuzzer
// drives it with any bytes.

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmora {

struct PlexServerEntry
{
    QString baseUrl;
    QString machineId;
    QString name;
    // The server's own token from the reply; a server shared by a friend may refuse the account's. Empty
    // when the reply gives none.
    QString accessToken;

    friend bool operator==(const PlexServerEntry &, const PlexServerEntry &) = default;
};

namespace plex {

// Every Device that provides "server", has a clientIdentifier and a Connection with a uri: the first
// remote https connection, else the first one; with the Device's accessToken. XML that is not well-formed throws Exception naming the
// line.
[[nodiscard]] QList<PlexServerEntry> serversFromResources(const QByteArray &xml);

}  // namespace plex

}  // namespace velmora
