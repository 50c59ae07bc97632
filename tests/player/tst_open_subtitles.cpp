// The OpenSubtitles client against a fake service on loopback: the key and its move out of the
// preferences, the search request and its reading, the download link and its scheme, and bad replies.

#include "test_main.h"
#include "data/store/pref_keys.h"
#include "data/subtitles/open_subtitles_repo.h"
#include "fake_open_subtitles_server.h"
#include "platform/store/memory_credential_store.h"
#include "platform/store/memory_pref_store.h"
#include "task_wait.h"

#include <QJsonArray>
#include <QTest>

Q_DECLARE_METATYPE(velmora::test::FakeReply)

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

struct SubtitlesRig
{
    FakeOpenSubtitlesServer service;
    std::shared_ptr<MemoryPrefStore> prefs = std::make_shared<MemoryPrefStore>();
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();

    SubtitlesRig() { prefs->setString(prefkeys::openSubtitlesBaseUrl.text(), service.baseUrl()); }

    std::shared_ptr<OpenSubtitlesRepo> repo(const QString &key = QStringLiteral("os-key"))
    {
        if (!key.isEmpty())
            credentials->put(QStringLiteral("opensubs_api_key"), key);
        auto loaded = runTask(OpenSubtitlesRepo::load(prefs, credentials));
        return loaded.ok() ? loaded.value() : nullptr;
    }
};

}  // namespace

class TestOpenSubtitles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyIsStoredTrimmedAndMovedFromPreferences()
    {
        SubtitlesRig rig;
        rig.prefs->setString(prefkeys::openSubtitlesApiKey.text(), QStringLiteral("old-key"));
        auto repo = rig.repo(QString());
        QVERIFY(repo);
        QCOMPARE(repo->apiKey(), QStringLiteral("old-key"));
        QVERIFY(!rig.prefs->getString(prefkeys::openSubtitlesApiKey.text()));
        QCOMPARE(rig.credentials->entries().value(QStringLiteral("opensubs_api_key")), QStringLiteral("old-key"));

        QVERIFY(runTask(repo->setApiKey(QStringLiteral("  new-key \n"))).ok());
        QCOMPARE(repo->apiKey(), QStringLiteral("new-key"));
        QVERIFY(repo->isConfigured());
        QCOMPARE(rig.credentials->entries().value(QStringLiteral("opensubs_api_key")), QStringLiteral("new-key"));
    }

    void searchSendsKeyAndQueryInOrderAndReadsHits()
    {
        SubtitlesRig rig;
        rig.service.addHit(FakeOpenSubtitlesServer::hit(101, QStringLiteral("fr"), QStringLiteral("Film.2020.FR")));
        rig.service.addHit(QJsonObject{{QStringLiteral("language"), QJsonValue()}});  // no files, no release
        rig.service.addHit(QJsonObject{{QStringLiteral("files"), QJsonArray{QJsonObject{{QStringLiteral("file_id"), 7.9}}}},
                                       {QStringLiteral("release"), QStringLiteral("Cut")}});
        auto repo = rig.repo();
        auto found = runTask(repo->search(QStringLiteral("fr"), QStringLiteral("")));
        QVERIFY2(found.ok(), qPrintable(found.message()));
        const CapturedRequest request = rig.service.server().last();
        QCOMPARE(request.path, QStringLiteral("/api/v1/subtitles"));
        QCOMPARE(request.queryKeys(), (QList<QString>{QStringLiteral("query"), QStringLiteral("languages")}));
        QCOMPARE(request.queryValue(QStringLiteral("query")), QString());
        QCOMPARE(request.header("Api-Key"), QByteArray("os-key"));
        QCOMPARE(request.header("User-Agent"), QByteArray("Velmora v1"));
        const QList<OpenSubtitlesResult> expected{{101, QStringLiteral("fr"), QStringLiteral("Film.2020.FR")},
                                                  {0, QStringLiteral("fr"), QString()},
                                                  {7, QStringLiteral("fr"), QStringLiteral("Cut")}};
        QCOMPARE(found.value(), expected);
    }

    void searchWithoutKeySendsNothing()
    {
        SubtitlesRig rig;
        auto repo = rig.repo(QString());
        auto found = runTask(repo->search(QStringLiteral("en"), QStringLiteral("x")));
        QVERIFY(found.failed());
        QCOMPARE(found.message(), QStringLiteral("OpenSubtitles API key not configured"));
        QVERIFY(rig.service.server().requests().isEmpty());
    }

    void badRepliesFail_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("hits");
        QTest::newRow("401") << FakeReply::withStatus(401) << true << 0;
        QTest::newRow("429") << FakeReply::withStatus(429) << true << 0;
        QTest::newRow("500") << FakeReply::withStatus(500) << true << 0;
        QTest::newRow("no data") << FakeReply::json(QJsonObject{{QStringLiteral("total_count"), 0}}) << false << 0;
        QTest::newRow("data not a list") << FakeReply::json(QJsonObject{{QStringLiteral("data"), 3}}) << true << 0;
        QTest::newRow("not JSON") << FakeReply::text("<html>") << true << 0;
        QTest::newRow("hangs") << FakeReply::hang() << true << 0;
    }
    void badRepliesFail()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, fails);
        QFETCH(int, hits);
        SubtitlesRig rig;
        rig.service.server().on("GET", QStringLiteral("/api/v1/subtitles"), reply);
        auto repo = rig.repo();
        repo->setReceiveTimeout(300ms);
        auto found = runTask(repo->search(QStringLiteral("en"), QStringLiteral("x")), 5s);
        QVERIFY(!found.timedOut);
        QCOMPARE(found.failed(), fails);
        if (!fails)
            QCOMPARE(found.value().size(), hits);
        else
            QVERIFY(!found.message().isEmpty());
    }

    void resolveDownloadGivesOnlyWebLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("ok");
        QTest::newRow("https") << QStringLiteral("https://dl.example/f.srt") << true;
        QTest::newRow("http") << QStringLiteral("http://127.0.0.1:1/f.srt") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("bare path") << QStringLiteral("/home/user/.config/x") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void resolveDownloadGivesOnlyWebLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, ok);
        SubtitlesRig rig;
        rig.service.setLink(55, link);
        auto repo = rig.repo();
        auto resolved = runTask(repo->resolveDownload(55));
        QCOMPARE(resolved.ok(), ok);
        if (ok)
            QCOMPARE(resolved.value(), link);
        const CapturedRequest request = rig.service.server().last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.jsonBody().value(QStringLiteral("file_id")).toInteger(), 55);
    }

    void resolveDownloadWithoutLinkFails()
    {
        SubtitlesRig rig;
        rig.service.server().on("POST", QStringLiteral("/api/v1/download"),
                                FakeReply::json(QJsonObject{{QStringLiteral("remaining"), 0}}));
        auto repo = rig.repo();
        QVERIFY(runTask(repo->resolveDownload(1)).failed());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestOpenSubtitles)
#include "tst_open_subtitles.moc"
