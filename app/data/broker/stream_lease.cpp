#include "data/broker/stream_lease.h"

namespace velmora {

QString streamKindName(StreamKind kind)
{
    switch (kind) {
    case StreamKind::live:
        return QStringLiteral("live");
    case StreamKind::vod:
        return QStringLiteral("vod");
    case StreamKind::quad:
        return QStringLiteral("quad");
    case StreamKind::mini:
        return QStringLiteral("mini");
    }
    return QStringLiteral("live");
}

}  // namespace velmora
