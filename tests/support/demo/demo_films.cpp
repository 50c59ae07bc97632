/*
 * Turns one static table into Emby-style movie items and, from the same table, lists the titles
 * that TMDB should know. Adding a film walks the table in order, and its position decides the date
 * it was added and its studio id, so inserting a row in the middle shifts those values for all
 * later films. The poster flag links the two public functions: it strips the item's images on the
 * server and makes the film a candidate for the TMDB list.
 */
#include "demo_films.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velmora::demo {

namespace {

// One row of the table. An empty age rating means the film has none, and a row that leaves out the
// last value has a poster.
struct DemoFilm
{
    const char *title;
    int year;
    int minutes;
    double rating;
    const char *ageRating;
    QStringList genres;
    const char *studio;
    QStringList cast;
    bool poster = true;
};

// Built on the first call and shared afterwards, so both public functions read the same rows and
// the references they loop over stay valid.
const QList<DemoFilm> &demoFilms()
{
    static const QList<DemoFilm> films{
        {"The Salt Road", 1978, 118, 7.4, "PG", {"Adventure", "Drama"}, "Northlight Studios", {"Ada Marlow", "Tomas Veil"}, false},
        {"Glass Harbour", 1983, 102, 6.8, "PG", {"Mystery", "Drama"}, "Harbor & Vale", {"Ines Carrow", "Tomas Veil"}},
        {"Night Ferry to Aldmoor", 1987, 95, 7.1, "R", {"Thriller", "Crime"}, "Harbor & Vale", {"Jon Ferris", "Mara Oduya"}},
        {"Copperfield Summer", 1991, 109, 6.5, "PG", {"Comedy", "Family"}, "Blue Kite Films", {"Leni Sato", "Ada Marlow"}},
        {"Echoes Over Ashgrove", 1994, 121, 8.2, "PG-13", {"Drama", "Romance"}, "Northlight Studios", {"Ines Carrow"}, false},
        {"The Quiet Tide", 1996, 99, 7.7, "PG-13", {"Drama"}, "Northlight Studios", {"Mara Oduya", "Tomas Veil"}},
        {"Starfall Station", 1999, 131, 7.9, "PG-13", {"Sci-Fi", "Adventure"}, "Meridian Works", {"Leni Sato", "Jon Ferris"}},
        {"Paper Lanterns", 2001, 88, 6.9, "G", {"Animation", "Family"}, "Blue Kite Films", {"Ada Marlow"}},
        {"The Ninth Orchard", 2003, 114, 7.2, "R", {"Horror", "Mystery"}, "Harbor & Vale", {"Oskar Lind", "Ines Carrow"}},
        {"Fieldnotes from the Ice", 2005, 84, 8.4, "", {"Documentary"}, "Meridian Works", {"Hal Brenner"}},
        {"Kites Above Marrow", 2008, 97, 6.6, "PG", {"Comedy", "Romance"}, "Blue Kite Films", {"Leni Sato", "Oskar Lind"}, false},
        {"Iron Meadow", 2010, 126, 7.5, "R", {"Crime", "Thriller"}, "Harbor & Vale", {"Jon Ferris", "Tomas Veil"}},
        {"The Extraordinarily Long and Winding Journey of the Last Lighthouse Keeper of the Northern Isles", 2012, 143,
         7.8, "PG", {"Adventure", "Drama"}, "Northlight Studios", {"Ada Marlow", "Hal Brenner"}},
        {"Small Hours", 2013, 92, 6.3, "PG-13", {"Comedy"}, "Blue Kite Films", {"Mara Oduya"}},
        {"The Cartographer's Daughter", 2015, 117, 8.0, "PG", {"Drama", "Mystery"}, "Northlight Studios", {"Ines Carrow", "Oskar Lind"}, false},
        {"Signal Lost", 2016, 104, 7.0, "PG-13", {"Sci-Fi", "Thriller"}, "Meridian Works", {"Leni Sato"}},
        {"Bramble & Bee", 2017, 81, 7.3, "G", {"Animation", "Family", "Comedy"}, "Blue Kite Films", {"Ada Marlow", "Leni Sato"}},
        {"Under the Clocktower", 2018, 111, 6.7, "PG-13", {"Mystery", "Thriller"}, "Harbor & Vale", {"Tomas Veil"}},
        {"The Long Applause", 2019, 96, 8.1, "", {"Documentary", "Drama"}, "Meridian Works", {"Hal Brenner", "Mara Oduya"}},
        {"Wolves of Caddon Pass", 2020, 128, 7.6, "R", {"Adventure", "Thriller"}, "Northlight Studios", {"Jon Ferris", "Oskar Lind"}},
        {"Moth and Moonlight", 2021, 101, 7.1, "PG", {"Romance", "Drama"}, "Harbor & Vale", {"Ines Carrow", "Leni Sato"}},
        {"Rust Belt Requiem", 2021, 119, 6.9, "R", {"Crime", "Drama"}, "Northlight Studios", {"Tomas Veil", "Mara Oduya"}},
        {"A Map of Small Kingdoms", 2022, 90, 7.4, "G", {"Animation", "Adventure"}, "Blue Kite Films", {"Ada Marlow"}},
        {"The Hollow Orbit", 2023, 137, 8.3, "PG-13", {"Sci-Fi", "Drama"}, "Meridian Works", {"Leni Sato", "Jon Ferris"}},
        {"Saltwater Saints", 2023, 108, 6.4, "PG-13", {"Comedy", "Drama"}, "Harbor & Vale", {"Oskar Lind"}},
        {"Last Train from Verity", 2024, 112, 7.7, "PG-13", {"Thriller", "Mystery"}, "Northlight Studios", {"Ines Carrow", "Hal Brenner"}},
        {"Greenhouse", 2024, 86, 5.9, "R", {"Horror"}, "Harbor & Vale", {"Mara Oduya"}},
        {"Follow the Heron", 2025, 94, 7.2, "G", {"Family", "Adventure"}, "Blue Kite Films", {"Leni Sato", "Ada Marlow"}},
    };
    return films;
}

// The id is derived from the name alone, so an actor who appears in several films has the same id
// in each of them, which lets a person's films be found together. Ids fall between 9100 and 9899;
// two different names could share one, so check this when adding actors. The first name in the
// cast is the lead and the others get an empty role.
QJsonArray peopleOf(const QStringList &cast)
{
    QJsonArray people;
    int serial = 0;
    for (const QString &name : cast)
        people.append(QJsonObject{{QStringLiteral("Name"), name},
                                  {QStringLiteral("Id"), QString::number(9100 + int(qHash(name) % 800))},
                                  {QStringLiteral("Role"), serial++ == 0 ? QStringLiteral("Lead") : QString()},
                                  {QStringLiteral("Type"), QStringLiteral("Actor")}});
    return people;
}

}  // namespace

// Call once per server: each call adds the whole table again.
void addDemoFilms(test::FakeEmbyServer &emby)
{
    int day = 1;
    for (const DemoFilm &film : demoFilms()) {
        // The added date is spread over 2024 by two remainders, which keep the month within 1 to
        // 12 and the day within 1 to 28, so the date exists in every month. The first film has day
        // 1 and gets 2024-02-02, the twelfth gets 2024-01-13 and the twenty-eighth gets
        // 2024-05-01; the order of adding is therefore not the order of these dates. The running
        // time is widened to 64 bits before it is multiplied, because a feature film's length in
        // ticks does not fit in 32 bits.
        QJsonObject item{{QStringLiteral("Name"), QString::fromUtf8(film.title)},
                         {QStringLiteral("Type"), QStringLiteral("Movie")},
                         {QStringLiteral("IsFolder"), false},
                         {QStringLiteral("MediaType"), QStringLiteral("Video")},
                         {QStringLiteral("ProductionYear"), film.year},
                         {QStringLiteral("PremiereDate"), QStringLiteral("%1-05-01T00:00:00.0000000Z").arg(film.year)},
                         {QStringLiteral("DateCreated"), QStringLiteral("2024-%1-%2T12:00:00.0000000Z")
                                                             .arg(1 + day % 12, 2, 10, QLatin1Char('0'))
                                                             .arg(1 + day % 28, 2, 10, QLatin1Char('0'))},
                         {QStringLiteral("Overview"), QString::fromUtf8(film.title) + QStringLiteral(", a demo film.")},
                         {QStringLiteral("RunTimeTicks"), qint64(film.minutes) * 60 * test::FakeEmbyServer::kTicksPerSecond},
                         {QStringLiteral("CommunityRating"), film.rating},
                         {QStringLiteral("Genres"), QJsonArray::fromStringList(film.genres)},
                         {QStringLiteral("Studios"), QJsonArray{QJsonObject{{QStringLiteral("Name"), QString::fromUtf8(film.studio)},
                                                                            {QStringLiteral("Id"), 200 + day}}}},
                         {QStringLiteral("People"), peopleOf(film.cast)}};
        // An unrated film leaves the key out altogether instead of sending an empty rating.
        if (*film.ageRating)
            item.insert(QStringLiteral("OfficialRating"), QString::fromUtf8(film.ageRating));
        // An explicitly empty object says that the item has no images. Films with a poster don't
        // set the key here.
        if (!film.poster)
            item.insert(QStringLiteral("ImageTags"), QJsonObject());
        emby.addItem(item);
        ++day;
    }
}

// Four films lack a poster and three are returned: The Salt Road (1978), Echoes Over Ashgrove
// (1994) and Kites Above Marrow (2008). The exception is matched by its exact title, so renaming
// that film in the table means renaming it here too.
QList<QPair<QString, int>> demoFilmsOnTmdbOnly()
{
    QList<QPair<QString, int>> known;
    for (const DemoFilm &film : demoFilms())
        // The last of them stays unknown everywhere: its tile keeps the placeholder.
        if (!film.poster && QLatin1String(film.title) != QLatin1String("The Cartographer's Daughter"))
            known.append({QString::fromUtf8(film.title), film.year});
    return known;
}

}  // namespace velmora::demo
