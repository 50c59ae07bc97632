/*
 * Fills the fake TMDB service under /tmdb with films, shows and a poster painter, all in the
 * constructor. Titles from the two helper lists are only added, while the library films keep their
 * ids so that they can be linked as similar titles.
 */
#include "demo_tmdb.h"

#include "demo_detail.h"
#include "demo_films.h"
#include "demo_media_servers.h"

namespace velmora::demo {

DemoTmdb::DemoTmdb(test::FakeServer &http)
    : m_service(http, QStringLiteral("/tmdb"), QString(kDemoTmdbKey))
{
    m_service.setPosterPainter(posterPng);
    // The films and series of the demo's Emby and Plex libraries.
    const QList<QPair<QString, int>> films{
        {QStringLiteral("Arrival at Dawn"), 2019},  {QStringLiteral("The Copper Key"), 2021},
        {QStringLiteral("Harbour Lights"), 2018},   {QStringLiteral("Midnight Orchard"), 2022},
        {QStringLiteral("Quiet Engines"), 2020},    {QStringLiteral("Salt and Stone"), 2017},
        {QStringLiteral("A River Apart"), 2016},    {QStringLiteral("Glass Meridian"), 2022},
        {QStringLiteral("Lanterns of Kell"), 2019}, {QStringLiteral("North of Nowhere"), 2021},
        {QStringLiteral("The Tin Orchestra"), 2018}, {QStringLiteral("Winter Signal"), 2023},
    };
    for (const auto &[title, year] : demoFilmsOnTmdbOnly())
        m_service.addMovie(title, year);
    for (const auto &[title, year] : demoFilmsWithArtwork())
        m_service.addMovie(title, year);
    // Similar titles are set by id, so all films must be added before the links are made.
    QList<qint64> ids;
    for (const auto &[title, year] : films)
        ids.append(m_service.addMovie(title, year));
    // The modulo closes the list into a ring: the last of the 12 films gets the first three. With
    // fewer than four films, one would be listed as similar to itself.
    for (qsizetype i = 0; i < ids.size(); ++i)
        m_service.setSimilar(ids[i], {ids[(i + 1) % ids.size()], ids[(i + 2) % ids.size()], ids[(i + 3) % ids.size()]});
    m_service.addShow(QStringLiteral("Northern Line"), 2021);
    m_service.addShow(QStringLiteral("Paper Satellites"), 2023);
    m_service.addShow(QStringLiteral("Harbor Street"), 2020);
    m_service.addShow(QStringLiteral("Quiet Hours"), 2024);
}

}  // namespace velmora::demo
