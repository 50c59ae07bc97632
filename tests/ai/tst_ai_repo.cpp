#include "test_main.h"
#include "data/ai/ai_repo.h"
#include "data/store/pref_keys.h"
#include "fake_ai_server.h"
#include "platform/store/memory_pref_store.h"
#include "task_wait.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

struct RepoFixture
{
    FakeAiServer server;
    std::shared_ptr<MemoryPrefStore> prefs = std::make_shared<MemoryPrefStore>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 4), QTime(20, 0)).toMSecsSinceEpoch());
    QTemporaryDir folder;

    std::shared_ptr<AiRepo> repo(const QString &key = QStringLiteral("sk-test"), bool on = true)
    {
        const AiSettings settings{key, on, on, on};
        return std::make_shared<AiRepo>(settings, AiServiceConfig{server.url(), {}}, prefs, folder.path(), clock);
    }
    QStringList aiFiles() const { return QDir(folder.path() + QStringLiteral("/velmora_ai")).entryList(QDir::Files); }
};

template<typename T>
T run(QCoro::Task<T> task)
{
    auto r = runTask(std::move(task));
    if (!r.ok())
        qFatal("task failed: %s", qPrintable(r.message()));
    return r.value();
}

}  // namespace

class TestAiRepo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closedGatesSendNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("switches");
        QTest::newRow("no key") << QString() << true;
        QTest::newRow("key of blanks") << QStringLiteral("   ") << true;
        QTest::newRow("switches off") << QStringLiteral("sk-test") << false;
    }
    void closedGatesSendNothing()
    {
        QFETCH(QString, key);
        QFETCH(bool, switches);
        RepoFixture f;
        auto repo = f.repo(key, switches);
        QVERIFY(!run(repo->synopsis(QStringLiteral("BBC One"), QStringLiteral("News"))));
        QVERIFY(!run(repo->blurb(QStringLiteral("you watched Alien"), QStringLiteral("Aliens"))));
        QVERIFY(!run(repo->tonightPitch({QStringLiteral("A")}, {QStringLiteral("B")})));
        QVERIFY(!run(repo->embed(QStringLiteral("News"))));
        const auto batch = run(repo->embedBatch({QStringLiteral("News"), QStringLiteral("Sport")}));
        QCOMPARE(batch.size(), 2);
        QVERIFY(!batch.at(0) && !batch.at(1));
        QVERIFY(!run(repo->generatePoster(QStringLiteral("movie"), QStringLiteral("Alien"), 1979)));
        QVERIFY(!run(repo->generateAvatar(QStringLiteral("a fox"))));
        QCOMPARE(f.server.requests().size(), 0);
    }

    void chatRequestAndCache()
    {
        RepoFixture f;
        auto repo = f.repo();
        f.server.setChatReply(QStringLiteral("  Headlines from home and abroad.  "));
        QCOMPARE(run(repo->synopsis(QStringLiteral("BBC One"), QStringLiteral("News"))),
                 std::optional<QString>(QStringLiteral("Headlines from home and abroad.")));
        const CapturedRequest sent = f.server.last();
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer sk-test"));
        const QJsonObject body = sent.jsonBody();
        QCOMPARE(body.value(QStringLiteral("model")).toString(), QStringLiteral("gpt-4o-mini"));
        QCOMPARE(body.value(QStringLiteral("max_tokens")).toInt(), 80);
        QCOMPARE(body.value(QStringLiteral("temperature")).toDouble(), 0.6);
        const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
        QCOMPARE(messages.at(1).toObject().value(QStringLiteral("content")).toString(),
                 QStringLiteral("Title: News\nChannel: BBC One"));
        QCOMPARE(f.prefs->getString(QStringLiteral("ai.syn.") + AiRepo::hash(QStringLiteral("syn|BBC One|News|"))),
                 std::optional<QString>(QStringLiteral("Headlines from home and abroad.")));
        QVERIFY(run(repo->synopsis(QStringLiteral("BBC One"), QStringLiteral("News"))));
        QCOMPARE(f.server.chatRequests(), 1);
    }

    void embedBatchSlots()
    {
        RepoFixture f;
        auto repo = f.repo();
        const auto slots = run(repo->embedBatch({QStringLiteral(" News "), QString(), QStringLiteral("News")}));
        QCOMPARE(f.server.embeddingInputs(), (QList<QStringList>{{QStringLiteral("News"), QStringLiteral("News")}}));
        QCOMPARE(slots.size(), 3);
        QVERIFY(slots.at(0) && !slots.at(1) && slots.at(2));
        QCOMPARE(*slots.at(0), FakeAiServer::vectorOf(QStringLiteral("News")));
        QCOMPARE(run(repo->embed(QStringLiteral("News"))), std::optional<Embedding>(FakeAiServer::vectorOf(QStringLiteral("News"))));
        QCOMPARE(f.server.embeddingsRequests(), 1);
        // An unreadable cached value is not asked for again by a batch, but a single embed fetches it anew.
        f.prefs->setString(QStringLiteral("ai.emb.") + AiRepo::hash(QStringLiteral("Sport")), QStringLiteral("{oops"));
        QVERIFY(!run(repo->embedBatch({QStringLiteral("Sport")})).at(0));
        QCOMPARE(f.server.embeddingsRequests(), 1);
        QVERIFY(run(repo->embed(QStringLiteral("Sport"))));
        QCOMPARE(f.server.embeddingsRequests(), 2);
    }

    void failingMiddleBatch()
    {
        RepoFixture f;
        auto repo = f.repo();
        QStringList texts;
        for (int i = 0; i < 250; ++i)
            texts << QStringLiteral("Channel %1").arg(i);
        f.server.failEmbeddingsRequest(2);
        const auto slots = run(repo->embedBatch(texts));
        QCOMPARE(f.server.embeddingInputs().size(), 3);
        QCOMPARE(f.server.embeddingInputs().at(2).size(), 50);
        for (int i = 0; i < 250; ++i)
            QVERIFY2(bool(slots.at(i)) == (i < 100 || i >= 200), qPrintable(QString::number(i)));
        QVERIFY(!f.prefs->contains(QStringLiteral("ai.emb.") + AiRepo::hash(texts.at(150))));
    }

    void cosine_data()
    {
        QTest::addColumn<Embedding>("a");
        QTest::addColumn<Embedding>("b");
        QTest::addColumn<double>("expected");
        QTest::newRow("orthogonal") << Embedding{1, 0} << Embedding{0, 1} << 0.0;
        QTest::newRow("parallel") << Embedding{1, 2} << Embedding{2, 4} << 1.0;
        QTest::newRow("lengths differ") << Embedding{1, 2} << Embedding{1, 2, 3} << 0.0;
        QTest::newRow("all zero") << Embedding{0, 0} << Embedding{1, 1} << 0.0;
    }
    void cosine()
    {
        QFETCH(Embedding, a);
        QFETCH(Embedding, b);
        QFETCH(double, expected);
        QVERIFY(qAbs(AiRepo::cosine(a, b) - expected) < 1e-12);
    }

    void posterCachedWhileFileExists()
    {
        RepoFixture f;
        auto repo = f.repo();
        const auto first = run(repo->generatePoster(QStringLiteral("movie"), QStringLiteral("Alien"), 1979));
        QVERIFY(first);
        const QString key = QStringLiteral("ai.poster.") + AiRepo::hash(QStringLiteral("movie|Alien|1979"));
        QCOMPARE(QFileInfo(*first).fileName(), QString(key).replace(u'.', u'_') + QStringLiteral(".png"));
        QCOMPARE(f.prefs->getString(key), first);
        const QJsonObject body = f.server.last().jsonBody();
        QCOMPARE(body.value(QStringLiteral("size")).toString(), QStringLiteral("1024x1536"));
        QVERIFY(!body.contains(QStringLiteral("background")));
        QVERIFY(body.value(QStringLiteral("prompt")).toString().contains(QStringLiteral("titled \"Alien\" from 1979. Cinematic")));
        QCOMPARE(run(repo->generatePoster(QStringLiteral("movie"), QStringLiteral("Alien"), 1979)), first);
        QCOMPARE(f.server.imageRequests(), 1);
        QVERIFY(QFile::remove(*first));
        QCOMPARE(run(repo->generatePoster(QStringLiteral("movie"), QStringLiteral("Alien"), 1979)), first);
        QCOMPARE(f.server.imageRequests(), 2);
        QVERIFY(QFile::exists(*first));

        QVERIFY(!run(repo->generateAvatar(QStringLiteral("   "))));
        QVERIFY(run(repo->generateAvatar(QStringLiteral(" a fox "))));
        QCOMPARE(f.server.last().jsonBody().value(QStringLiteral("background")).toString(), QStringLiteral("transparent"));
        QVERIFY(f.prefs->contains(QStringLiteral("ai.avatar.") + AiRepo::hash(QStringLiteral("avatar|a fox"))));
    }

    void tonightPitchPerDayAndLists()
    {
        RepoFixture f;
        auto repo = f.repo();
        QStringList library;
        for (int i = 1; i <= 10; ++i)
            library << QStringLiteral("Title %1").arg(i);
        const QStringList continuing{QStringLiteral("Dune")};
        QVERIFY(run(repo->tonightPitch(continuing, library)));
        QVERIFY(f.server.last().jsonBody().value(QStringLiteral("messages")).toArray().at(1).toObject()
                    .value(QStringLiteral("content")).toString().endsWith(QStringLiteral("Title 9, Title 10")));
        library[8] = QStringLiteral("Another ninth");
        QVERIFY(run(repo->tonightPitch(continuing, library)));
        QCOMPARE(f.server.chatRequests(), 1);
        f.clock->advance(24LL * 3600 * 1000);
        QVERIFY(run(repo->tonightPitch(continuing, library)));
        QCOMPARE(f.server.chatRequests(), 2);
    }

    void badRepliesAnswerNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        const QString chat = QStringLiteral("/v1/chat/completions");
        const QString emb = QStringLiteral("/v1/embeddings");
        const QString img = QStringLiteral("/v1/images/generations");
        for (const QString &path : {chat, emb, img}) {
            QTest::addRow("%s 401", qPrintable(path)) << path << 401 << QByteArray("{\"error\":{}}");
            QTest::addRow("%s 429", qPrintable(path)) << path << 429 << QByteArray("{}");
            QTest::addRow("%s 500", qPrintable(path)) << path << 500 << QByteArray("{}");
            QTest::addRow("%s html", qPrintable(path)) << path << 200 << QByteArray("<html>busy</html>");
        }
        QTest::newRow("chat without choices") << chat << 200 << QByteArray("{\"choices\":[]}");
        QTest::newRow("fewer vectors") << emb << 200 << QByteArray("{\"data\":[{\"embedding\":[1,0]}]}");
        QTest::newRow("vectors of two lengths") << emb << 200 << QByteArray("{\"data\":[{\"embedding\":[1,0]},{\"embedding\":[1]},{\"embedding\":[0,1]}]}");
        QTest::newRow("image without b64") << img << 200 << QByteArray("{\"data\":[{\"url\":\"x.png\"}]}");
        QTest::newRow("image not a png") << img << 200 << QByteArray("{\"data\":[{\"b64_json\":\"aGVsbG8=\"}]}");
    }
    void badRepliesAnswerNothing()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        RepoFixture f;
        f.server.on("POST", path, FakeReply::text(body, status, "application/json"));
        auto repo = f.repo();
        if (path.contains(QLatin1String("chat"))) {
            QVERIFY(!run(repo->synopsis(QStringLiteral("C"), QStringLiteral("T"))));
        } else if (path.contains(QLatin1String("embeddings"))) {
            // The vector-count rows are whole for a single input.
            if (!QByteArray(QTest::currentDataTag()).contains("vectors"))
                QVERIFY(!run(repo->embed(QStringLiteral("News"))));
            const auto slots = run(repo->embedBatch({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
            QVERIFY(!slots.at(0) && !slots.at(1) && !slots.at(2));
        } else {
            QVERIFY(!run(repo->generatePoster(QStringLiteral("series"), QStringLiteral("Lost"), std::nullopt)));
            QVERIFY(f.aiFiles().isEmpty());
        }
        QCOMPARE(f.server.requests().size() > 0, true);
        QCOMPARE(f.prefs->keys(QStringLiteral("ai.")), QStringList());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestAiRepo)
#include "tst_ai_repo.moc"
