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

    friend bool operator==(const PlexServerEntry &, const PlexServerEntry &) = default;
};

namespace plex {

// Every Device that provides "server", has a clientIdentifier and a Connection with a uri: the first
// remote https connection, else the first one. XML that is not well-formed throws Exception naming the
// line.
[[nodiscard]] QList<PlexServerEntry> serversFromResources(const QByteArray &xml);

}  // namespace plex

}  // namespace velmora
