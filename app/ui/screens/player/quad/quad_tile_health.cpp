/*
 * Turns a tile's flags into one status, and that status into its label text and its style name,
 * without keeping any state.
 */
#include "ui/screens/player/quad/quad_tile_health.h"

namespace velmora {

TileHealth tileHealth(const TileHealthInputs &state)
{
    if (state.failed)
        return TileHealth::failed;
    // Waiting is asked before buffering because a delayed opening sets both flags, and it should
    // read as queued until its turn comes.
    if (!state.live || state.waiting)
        return TileHealth::queued;
    if (state.buffering)
        return TileHealth::buffering;
    return state.active ? TileHealth::audio : TileHealth::live;
}

QString tileHealthLabel(TileHealth health)
{
    switch (health) {
    case TileHealth::failed: return QStringLiteral("FAILED");
    case TileHealth::queued: return QStringLiteral("QUEUED");
    case TileHealth::buffering: return QStringLiteral("BUFFERING");
    case TileHealth::audio: return QStringLiteral("AUDIO");
    case TileHealth::live: return QStringLiteral("LIVE");
    }
    // Reached only for a value outside the enum.
    return {};
}

const char *tileHealthTone(TileHealth health)
{
    switch (health) {
    case TileHealth::failed: return "failed";
    case TileHealth::buffering: return "buffering";
    case TileHealth::audio: return "audio";
    case TileHealth::queued:
    case TileHealth::live: break;
    }
    // Queued and live share the quiet tone.
    return "quiet";
}

}  // namespace velmora
