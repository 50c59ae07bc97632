// Any bytes as the Plex account service's resources document: a list of servers, each with an address
// and a machine id, or the not-well-formed failure, nothing else.

#include "data/servers/plex_resources.h"
#include "platform/errors.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace velmora;
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        for (const PlexServerEntry &server : plex::serversFromResources(xml)) {
            if (server.baseUrl.isEmpty() || server.machineId.isEmpty())
                std::abort();
        }
    } catch (const Exception &) {
    }
    return 0;
}
