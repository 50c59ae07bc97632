#pragma once

// The process-wide state of the Emby and Jellyfin client: the account token, the services' addresses
// and the LAN probe, whose one request every caller during its flight shares through finished().

#include "data/servers/emby_jellyfin_client.h"

#include <QObject>

namespace velmora {

class EmbyLanProbe : public QObject
{
    Q_OBJECT
public:
    [[nodiscard]] static EmbyLanProbe &instance();

    std::optional<bool> result;
    bool running = false;

Q_SIGNALS:
    void finished(bool reachable);
};

}  // namespace velmora
