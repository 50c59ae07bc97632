#pragma once

// The clips and the film the player tests serve, and the film as provider A's on-demand entry 42.

#include "data/channel.h"
#include "test_paths.h"

namespace velmora::test {

inline const QString kClipTs = QStringLiteral(VELMORA_TEST_MEDIA_DIR "/clip.ts");
inline const QString kFilm = QStringLiteral(VELMORA_TEST_MEDIA_DIR "/film.mp4");

inline Channel testFilm(const QString &url)
{
    Channel c;
    c.id = QStringLiteral("A:vod:42");
    c.providerId = QStringLiteral("A");
    c.name = QStringLiteral("The Film");
    c.url = url;
    c.streamId = 42;
    return c;
}

}  // namespace velmora::test
