#pragma once

// The line icon that stands for a kind of provider, wherever a source is named by its kind.

#include "data/sources/provider_kind.h"
#include "ui/widgets/line_glyphs.h"

namespace velmora {

[[nodiscard]] inline LineGlyph providerGlyph(ProviderKind kind)
{
    switch (kind) {
    case ProviderKind::xtream: return LineGlyph::television;
    case ProviderKind::m3u: return LineGlyph::list;
    case ProviderKind::emby: return LineGlyph::film;
    case ProviderKind::jellyfin: return LineGlyph::cloud;
    case ProviderKind::plex: return LineGlyph::subscriptions;
    }
    return LineGlyph::server;
}

}  // namespace velmora
