#pragma once

// A multi-view tile's status label: the first matching row of its state wins.

#include <QString>

namespace velmora {

enum class TileHealth { failed, queued, buffering, audio, live };

struct TileHealthInputs
{
    bool failed = false;
    bool live = false;
    bool waiting = false;
    bool buffering = false;
    bool active = false;
};

[[nodiscard]] TileHealth tileHealth(const TileHealthInputs &state);
// "FAILED", "QUEUED", "BUFFERING", "AUDIO", "LIVE".
[[nodiscard]] QString tileHealthLabel(TileHealth health);
// The style sheet's name of its colour.
[[nodiscard]] const char *tileHealthTone(TileHealth health);

}  // namespace velmora
