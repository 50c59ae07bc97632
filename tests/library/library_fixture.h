/*
 * Tests fill the two fake servers and the stored positions first, then call start(), which saves
 * the sources and restarts the container, and then read providers through value(). Both servers
 * answer under their own path prefix of the same HTTP server, so a rule set on http can override
 * either. Positions written after start() need another restart() to be sure of being read afresh.
 */
#pragma once

// A container over an Emby server and a Plex server on one FakeServer, with the sources the test lists and
// resume positions written as the player stores them.

#include "container_fixture.h"
#include "fake_emby_server.h"
#include "fake_plex_server.h"
#include "fake_server.h"
#include "task_wait.h"

#include <QJsonObject>

namespace velmora::test {

struct LibraryFixture : ContainerFixture
{
    // Declared before emby and plex, whose initialisers use it; members are built in the order of
    // declaration.
    FakeServer http;
    FakeEmbyServer emby{http, QStringLiteral("/emby")};
    FakePlexServer plex{http, QStringLiteral("/plex")};
    QString embyUser = emby.addUser(QStringLiteral("ann"), QStringLiteral("pw"));
    QString plexFilms = plex.addSection(QStringLiteral("Films"), QStringLiteral("movie"));
    QString plexShows = plex.addSection(QStringLiteral("Shows"), QStringLiteral("show"));

    // The container belongs to the base, which is destroyed after this struct's members. Resetting
    // it here ends it while the servers it talks to still exist.
    ~LibraryFixture() { container.reset(); }

    [[nodiscard]] IptvProvider embySource(const QString &id = QStringLiteral("emby1"))
    {
        IptvProvider source;
        source.id = id;
        source.name = id;
        source.kind = ProviderKind::emby;
        source.server = emby.url();
        source.token = emby.tokenFor(embyUser);
        source.userId = embyUser;
        return source;
    }
    [[nodiscard]] IptvProvider plexSource(const QString &id = QStringLiteral("plex1")) const
    {
        IptvProvider source;
        source.id = id;
        source.name = id;
        source.kind = ProviderKind::plex;
        source.server = plex.url();
        source.token = plex.token();
        return source;
    }

    // The sources are stored before the restart, so the new container finds them when it first
    // reads.
    void start(const QList<IptvProvider> &sources)
    {
        setup.withSources(sources);
        restart();
    }

    // A resume position as the player stores it for the built-in profile.
    void storePosition(const QString &itemId, qint64 p, qint64 d, qint64 t, const QString &seriesKey = {})
    {
        // Reads the whole entry, adds one item and writes it back, so earlier positions survive. A
        // missing entry starts as an empty object, and storing the same itemId again replaces its
        // position.
        QJsonObject all = prefs->getJson(kPositions, JsonShape::Object).value_or(QJsonDocument(QJsonObject())).object();
        // p and d are in seconds and t is in milliseconds: p = 30 comes back as a row's positionMs
        // of 30000, while t = 500 comes back as 500.
        QJsonObject entry{{"p", p}, {"d", d}, {"t", t}, {"n", itemId}};
        if (!seriesKey.isEmpty())
            entry.insert("pid", seriesKey);
        all.insert(itemId, entry);
        prefs->setJson(kPositions, all);
    }

    // Returns the whole result, so a test can check a failure as well. The warning puts the reason
    // into the test output before a caller's value() is reached on a failed result.
    template<typename H>
    auto value(const H &provider)
    {
        auto result = runTask(container->readAsync(provider));
        if (!result.ok())
            qWarning("%s", qPrintable(result.message()));
        return result;
    }

    static inline const QString kPositions = QStringLiteral("playback_positions.default");
};

// Keeps the order of the entries, so comparing the titles also checks the sorting.
template<typename Entries>
QStringList titlesOf(const Entries &entries)
{
    QStringList titles;
    for (const auto &entry : entries)
        titles << entry.item.title;
    return titles;
}

}  // namespace velmora::test
