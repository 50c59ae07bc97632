// Media servers that stop accepting the saved sign-in or answer with something other than what was asked:
// the words a user reads, and what stays stored.

#include "test_main.h"
#include "data/catalogue/catalogue_loader.h"
#include "data/library/library_lists.h"
#include "data/sources/providers_notifier.h"
#include "library_fixture.h"
#include "platform/failure_text.h"
#include "source_builder.h"
#include "ui/screens/library/hub_body.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// A source of kind whose server answers every list request with body; the fixture is started.
IptvProviderPtr answeringWith(LibraryFixture &f, ProviderKind kind, const QByteArray &body)
{
    // The same body goes out with status 200 for whatever is asked, so a failure has to be
    // recognised from the content and not from the status.
    const FakeReply reply = FakeReply::text(body, 200, "application/json");
    f.http.on("*", "/emby/*", reply);
    f.http.on("*", "/plex/*", reply);
    f.http.on("GET", "/player_api.php", reply);
    IptvProviderPtr source;
    if (kind == ProviderKind::emby)
        source = std::make_shared<const IptvProvider>(f.embySource());
    else if (kind == ProviderKind::plex)
        source = std::make_shared<const IptvProvider>(f.plexSource());
    else
        source = sources::xtream("x1", f.http.url("/"), "ann").ptr();
    // Started without saved sources. The tests hand the returned source straight to loadVodItems,
    // so no list is loaded in the background.
    f.start({});
    return source;
}

}  // namespace

// The first test goes through the providers, where one failing source must not take the list down;
// the other two call the loader directly and see its failure or its items.
class TestFailingServers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withdrawnSignInAsksToSignInAgain_data()
    {
        QTest::addColumn<bool>("plex");
        QTest::addRow("emby") << false;
        QTest::addRow("plex") << true;
    }
    // Loads the films once with a good sign-in, withdraws it, reloads, and then compares both the
    // message and what is still stored with the state before.
    void withdrawnSignInAsksToSignInAgain()
    {
        QFETCH(bool, plex);
        LibraryFixture f;
        const QString heat = f.emby.addMovie("Heat", 1995, 6000);
        f.plex.addMovie(f.plexFilms, "Heat", 1995, 6000);
        const IptvProvider source = plex ? f.plexSource() : f.embySource();
        // The position is there to be compared before and after. On the Plex run it carries the
        // Emby film's id, which does no harm, as the test never looks it up as a title.
        f.storePosition(source.id + ":vod:" + heat, 600, 6000, 100);
        f.start({source});
        // Establishes that the source worked first. Without this, an empty list after the refusal
        // would prove nothing.
        QCOMPARE(titlesOf(f.value(allMoviesProvider).value()), QStringList{"Heat"});
        QVERIFY(f.value(failedMovieSourcesProvider).value().isEmpty());
        const auto positions = f.prefs->getJson(LibraryFixture::kPositions, JsonShape::Object);
        QVERIFY(positions);

        // The source holds a copy of the token it was made with, so changing the server's token or
        // revoking it leaves the saved one out of date.
        if (plex)
            f.plex.setToken("another-token");
        else
            f.emby.revokeTokens();
        // The lists above were loaded with the good token; the reload makes the container ask the
        // servers again.
        reloadLibraryLists(*f.container);

        // The film list itself succeeds and is empty. The refusal is reported through
        // failedMovieSourcesProvider, so other sources could still show their films.
        QVERIFY(f.value(allMoviesProvider).value().isEmpty());
        const QString host = QStringLiteral("127.0.0.1:%1").arg(f.http.port());
        const QStringList failed = f.value(failedMovieSourcesProvider).value();
        QCOMPARE(failed.size(), qsizetype(1));
        // The line begins with the source's name, which the fixture sets equal to its id, followed
        // by host and port. The comparison stops at the known words, so further text may follow
        // them.
        QVERIFY2(failed.first().startsWith(source.id + ": " + host
                                           + " no longer accepts the saved sign-in — sign in to it again."),
                 qPrintable(failed.first()));
        // Nothing stored goes with the refusal: the source keeps its token, the position stays.
        const SourceList stored = f.value(providersProvider).value();
        QCOMPARE(stored.size(), qsizetype(1));
        QCOMPARE(stored.first()->token, source.token);
        QCOMPARE(f.prefs->getJson(LibraryFixture::kPositions, JsonShape::Object), positions);
    }

    // Replies of a 200 that are not what the request asks for: the raw text is for the log. A media server's
    // reply of another form, or JSON without the list, is said to be no library list; a reply cut short or
    // empty could not be read.
    void unreadableRepliesAreSaidInWords_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("otherForm");
        const QByteArray page = "<!DOCTYPE html><html><body>Sign in</body></html>";
        // Ends in the middle of a string, so it is not valid JSON, although it begins like a real
        // Emby list.
        const QByteArray cut = "{\"Items\":[{\"Id\":\"1\",\"Name\":\"He";
        for (const ProviderKind kind : {ProviderKind::emby, ProviderKind::plex, ProviderKind::xtream}) {
            const char *name = kind == ProviderKind::emby ? "emby" : kind == ProviderKind::plex ? "plex" : "xtream";
            // Decides the expected words for the three bodies of another form: true for Emby and
            // Plex, false for Xtream, which has wording of its own. The cut and empty bodies are
            // false for all three kinds.
            const bool server = kind != ProviderKind::xtream;
            QTest::addRow("%s web page", name) << int(kind) << page << server;
            QTest::addRow("%s cut short", name) << int(kind) << cut << false;
            QTest::addRow("%s empty", name) << int(kind) << QByteArray() << false;
            QTest::addRow("%s list where an object belongs", name) << int(kind) << QByteArray("[[1]]") << server;
            // One body serves both media servers, because each of their top-level keys is present
            // with the wrong type: Items is an object and MediaContainer a list.
            QTest::addRow("%s object where a list belongs", name)
                << int(kind) << QByteArray("{\"Items\":{},\"MediaContainer\":[]}") << server;
        }
    }
    void unreadableRepliesAreSaidInWords()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, body);
        QFETCH(bool, otherForm);
        LibraryFixture f;
        const IptvProviderPtr source = answeringWith(f, ProviderKind(kind), body);
        auto films = runTask(loadVodItems(source));
        // The load must fail. An empty success would look like a library without films.
        QVERIFY(films.failed());
        const QString words = failureWords(films.error);
        if (otherForm)
            QCOMPARE(words, QStringLiteral("The server answered with something other than a library list"));
        else if (ProviderKind(kind) == ProviderKind::xtream && body.startsWith('<'))
            QCOMPARE(words, QStringLiteral("The address answered with a web page, not a list."));
        else
            QCOMPARE(words, QStringLiteral("The server sent a reply that could not be read."));
    }

    // Values no title can have: a blank name, a negative length or resume point.
    void impossibleValuesReadAsAbsent_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("body");
        // Emby counts in ticks of 100 ns, so these values are a length of -60 s and a resume point
        // of -5 s.
        QTest::addRow("emby") << int(ProviderKind::emby)
                              << QByteArray(R"({"Items":[{"Id":"1","Name":"  ","RunTimeTicks":-600000000,)"
                                            R"("UserData":{"PlaybackPositionTicks":-50000000}}],"TotalRecordCount":1})");
        // The fake gives the same body to each request, so it has to answer two questions:
        // Directory lists the film section, and Metadata lists the films in it.
        QTest::addRow("plex") << int(ProviderKind::plex)
                              << QByteArray(R"({"MediaContainer":{"Directory":[{"key":"1","type":"movie"}],)"
                                            R"("Metadata":[{"ratingKey":"1","title":"","duration":-5,"viewOffset":-1}]}})");
        QTest::addRow("xtream") << int(ProviderKind::xtream) << QByteArray(R"([{"stream_id":1,"name":""}])");
    }
    void impossibleValuesReadAsAbsent()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, body);
        LibraryFixture f;
        const IptvProviderPtr source = answeringWith(f, ProviderKind(kind), body);
        auto films = runTask(loadVodItems(source));
        QVERIFY2(films.ok(), qPrintable(films.message()));
        // The film stays in the list despite its bad fields: one wrong value costs that value, not
        // the title.
        QCOMPARE(films.value().size(), qsizetype(1));
        const VodItem &film = films.value().first();
        QCOMPARE(film.title, QStringLiteral("Untitled"));
        // Absent, not zero and not negative, so code that computes progress does not divide by a
        // false length.
        QVERIFY(!film.durationMs);
        QVERIFY(!film.viewOffsetMs);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestFailingServers)
#include "tst_failing_servers.moc"
