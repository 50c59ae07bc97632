#include "test_main.h"
#include "platform/errors.h"
#include "platform/store/memory_pref_store.h"
#include "platform/store/settings_pref_store.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmora;

class TestPrefStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    std::unique_ptr<PrefStore> make(const QString &backend)
    {
        if (backend == "memory")
            return std::make_unique<MemoryPrefStore>();
        return std::make_unique<SettingsPrefStore>(m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + ".ini"));
    }

private Q_SLOTS:
    void backends_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addRow("memory") << "memory";
        QTest::addRow("settings") << "settings";
    }

    void typesAndPresence_data() { backends_data(); }
    void typesAndPresence()
    {
        QFETCH(QString, backend);
        auto store = make(backend);
        QVERIFY(!store->contains("theme"));
        QCOMPARE(store->getString("theme"), std::nullopt);
        QCOMPARE(store->getInt("count"), std::nullopt);

        store->setString("theme", "dark");
        store->setString("empty", "");
        store->setInt("count", 1700000000123);
        store->setInt("negative", -3);
        store->setDouble("rate", 1.25);
        store->setBool("on", true);
        store->setBool("off", false);
        store->setString("providers", R"([{"id":"p_1","name":"A, B"}])");

        QCOMPARE(store->getString("theme"), QString("dark"));
        QVERIFY(store->contains("empty"));
        QCOMPARE(store->getString("empty"), QString());
        QCOMPARE(store->getInt("count"), qint64(1700000000123));
        QCOMPARE(store->getInt("negative"), qint64(-3));
        QCOMPARE(store->getDouble("rate"), 1.25);
        QCOMPARE(store->getBool("on"), true);
        QCOMPARE(store->getBool("off"), false);
        QCOMPARE(store->getString("providers"), QString(R"([{"id":"p_1","name":"A, B"}])"));

        store->remove("theme");
        QVERIFY(!store->contains("theme"));
        store->remove("never-there");
    }

    void wrongTypeIsAProgrammingError_data() { backends_data(); }
    void wrongTypeIsAProgrammingError()
    {
        QFETCH(QString, backend);
        auto store = make(backend);
        store->setString("name", "abc");
        store->setBool("flag", true);
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, (void)store->getInt("name"));
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, (void)store->getDouble("name"));
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, (void)store->getBool("name"));
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, (void)store->getInt("flag"));
    }

    void jsonEntries_data() { backends_data(); }
    void jsonEntries()
    {
        QFETCH(QString, backend);
        auto store = make(backend);
        QCOMPARE(store->getJson("absent", JsonShape::Object), std::nullopt);
        store->setString("empty", "");
        QCOMPARE(store->getJson("empty", JsonShape::Array), std::nullopt);

        store->setJson("object", QJsonObject{{"b", 1}, {"a", "x"}});
        QCOMPARE(store->getString("object"), QString(R"({"a":"x","b":1})"));  // compact text
        QCOMPARE(store->getJson("object", JsonShape::Object)->object().value("a").toString(), QString("x"));
        store->setJson("list", QJsonArray{1, "two"});
        QCOMPARE(store->getJson("list", JsonShape::Array)->array().size(), qsizetype(2));

        // The wrong shape fails as the caller asks; malformed text is always a retried failure. Nothing
        // stored changes.
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, (void)store->getJson("list", JsonShape::Object));
        QVERIFY_THROWS_EXCEPTION(Exception, (void)store->getJson("object", JsonShape::Array, ShapeFailure::Malformed));
        store->setString("broken", "{\"a\":");
        QVERIFY_THROWS_EXCEPTION(Exception, (void)store->getJson("broken", JsonShape::Object));
        QCOMPARE(store->getString("broken"), QString("{\"a\":"));
    }

    void keysByPrefix_data() { backends_data(); }
    void keysByPrefix()
    {
        QFETCH(QString, backend);
        auto store = make(backend);
        store->setString("recents.p_2", "[]");
        store->setString("recents.p_1", "[]");
        store->setString("recents", "[]");
        store->setString("favourites.p_1", "[]");
        QCOMPARE(store->keys("recents."), (QStringList{"recents.p_1", "recents.p_2"}));
        QCOMPARE(store->keys("recents"), (QStringList{"recents", "recents.p_1", "recents.p_2"}));
        QCOMPARE(store->keys().size(), 4);
        QVERIFY(store->keys("nothing").isEmpty());
    }

    void settingsSurviveReopening()
    {
        const QString path = m_dir.filePath("reopen.ini");
        {
            SettingsPrefStore store(path);
            store.setInt("pb_auth_v1.expires", 42);
            store.setBool("tv_mode", true);
            store.setDouble("volume", 0.5);
            store.setString("line", "a=b; c\nd");
            store.sync();
        }
        SettingsPrefStore store(path);
        QCOMPARE(store.getInt("pb_auth_v1.expires"), qint64(42));
        QCOMPARE(store.getBool("tv_mode"), true);
        QCOMPARE(store.getDouble("volume"), 0.5);
        QCOMPARE(store.getString("line"), QString("a=b; c\nd"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestPrefStore)
#include "tst_pref_store.moc"
