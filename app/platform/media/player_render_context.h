#pragma once

// The player's render context of one back end, made and handed to the player by the first view that needs
// it; later views of the same player find it there.

#include "platform/media/media_player.h"

#include <memory>

namespace velmora {

template <typename Context>
Context *playerRenderContext(MediaPlayer &player)
{
    if (auto *held = dynamic_cast<Context *>(player.renderContext()))
        return held;
    std::unique_ptr<Context> made = Context::create(player.nativeHandle());
    if (!made)
        return nullptr;
    Context *context = made.get();
    player.setRenderContext(std::move(made));
    return context;
}

}  // namespace velmora
