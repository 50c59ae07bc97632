/*
 * Decorates a film found by title, so the film must already be on the fake server; otherwise
 * nothing changes.
 */
#include "demo_detail.h"

namespace velmora::demo {

namespace {

const QString kFirstFilm = QStringLiteral("A Map of Small Kingdoms");

}  // namespace

void addDemoFilmExtras(test::FakeEmbyServer &emby)
{
    const QString film = emby.itemNamed(kFirstFilm);
    if (film.isEmpty())
        return;
    emby.addTrailer(film, kFirstFilm + QStringLiteral(" \u2014 Trailer"));
    emby.addSpecialFeature(film, QStringLiteral("Drawing the Kingdoms"), QStringLiteral("BehindTheScenes"));
    emby.setResume(film, 1500);
}

QList<QPair<QString, int>> demoFilmsWithArtwork()
{
    // Title and year repeat the film's entry in the film list.
    return {{kFirstFilm, 2022}};
}

}  // namespace velmora::demo
