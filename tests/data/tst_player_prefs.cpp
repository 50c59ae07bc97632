/*
 * Checks how subtitle and playback settings and the per-channel track choices are loaded, changed
 * and stored, and what reaches the cloud. A test seeds the local store or the fake sync first,
 * then reads the provider, because the load takes what it finds at that time. Setters go through
 * the notifier, and the results are read back from the published state, from the raw store
 * entries, from the sync's recorded calls, or after a restart.
 */
#include "test_main.h"
#include "data/player/channel_track_overrides_notifier.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "platform/json_key_order.h"
#include "store_fixture.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Runs the read to its end and unwraps it, so a test that calls this expects the load to succeed
// even when the stored data is bad.
SubtitlePrefs load(StoreFixture &f) { return runTask(f.container->readAsync(subtitlePrefsProvider)).value(); }

ChannelTrackOverrides overrides(StoreFixture &f)
{
    return runTask(f.container->readAsync(channelTrackOverridesProvider)).value();
}

// Keeps the order of the list, which the tests compare as well as the names.
QStringList channels(const ChannelTrackOverrides &list)
{
    QStringList out;
    for (const auto &entry : list)
        out << entry.first;
    return out;
}

}  // namespace

// Each slot builds the fixture it needs, so no stored value passes from one test to the next.
class TestPlayerPrefs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartDefaults()
    {
        StoreFixture f;
        const SubtitlePrefs p = load(f);
        QCOMPARE(p.fontSize, 32.0);
        QCOMPARE(p.bgOpacity, 0.5);
        // The cast keeps the colour at 4294967295; as a signed 32-bit number it would be -1.
        QCOMPARE(p.textColor, qint64(0xFFFFFFFF));
        QCOMPARE(p.audioLang, QString());
        QCOMPARE(p.subtitleLang, QString());
        QCOMPARE(p.playbackSpeed, 1.0);
        QCOMPARE(p.autoSkipIntro, false);
        QCOMPARE(p.autoSkipCredits, true);
        QCOMPARE(p.autoDownloadNext, false);
        QCOMPARE(SubtitlePrefs::fromJson(p.toJson()), p);
    }

    // The expected values also tell where each one came from: 20 and 1.5 are local, 40 is from the
    // cloud, 1.0 is the default.
    void cloudRecord_data()
    {
        QTest::addColumn<QByteArray>("cloud");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<double>("speed");
        // A valid cloud record replaces the local one as a whole: the speed it lacks becomes 1.0,
        // not the local 1.5.
        QTest::newRow("fills defaults") << QByteArray(R"({"fontSize":40})") << 40.0 << 1.0;
        // One field of the wrong type leaves all the checked local values in force, the speed as
        // well as the font size.
        QTest::newRow("wrong type ignored") << QByteArray(R"({"fontSize":"big"})") << 20.0 << 1.5;
    }
    void cloudRecord()
    {
        QFETCH(QByteArray, cloud);
        QFETCH(double, fontSize);
        QFETCH(double, speed);
        StoreFixture f;
        // These local values differ from the defaults 32.0, 1.0 and true, so a fallback to a
        // default can't pass for a local value.
        f.prefs->setDouble("subs_font_size", 20.0);
        f.prefs->setDouble("pref_playback_speed", 1.5);
        f.prefs->setBool("pref_auto_skip_credits", false);
        f.sync->subtitlePrefs = QJsonDocument::fromJson(cloud).object();
        const SubtitlePrefs p = load(f);
        QCOMPARE(p.fontSize, fontSize);
        QCOMPARE(p.playbackSpeed, speed);
        // The merged result must also be written to the device entries, or a later start without
        // the cloud would show the old values.
        QCOMPARE(f.prefs->getDouble("subs_font_size"), fontSize);
        QCOMPARE(f.prefs->getDouble("pref_playback_speed"), speed);
        QCOMPARE(f.prefs->getBool("pref_auto_skip_credits"), fontSize == 40.0);  // missing in the cloud: true
    }

    void setterWritesPublishesAndPushesTheWholeRecord()
    {
        StoreFixture f;
        // A failing push must not fail the setter: both calls below still report ok, and the
        // values are published and stored.
        f.sync->pushFails = true;
        auto prefs = f.container->notifier(subtitlePrefsProvider);
        QVERIFY(runTask(prefs->setPlaybackSpeed(1.25)).ok());
        QVERIFY(runTask(prefs->setSubtitleLang("off")).ok());
        QCOMPARE(f.container->read(subtitlePrefsProvider).value().value().playbackSpeed, 1.25);
        QCOMPARE(f.prefs->getString("pref_subtitle_lang"), QStringLiteral("off"));
        // The failed push goes again, with the record as it is by then.
        QVERIFY(waitUntil([&] { return f.sync->pushedSubtitlePrefs.size() >= 2; }));
        QCOMPARE(f.sync->pushedSubtitlePrefs.last(), f.container->read(subtitlePrefsProvider).value().value().toJson());

        // Signed out, the restarted container can't get these values from the cloud, so they must
        // come from the device entries.
        f.sync->signedIn = false;
        f.restart();
        QCOMPARE(load(f).playbackSpeed, 1.25);
        QCOMPARE(load(f).subtitleLang, QStringLiteral("off"));
    }

    void otherProfileSendsNothing()
    {
        StoreFixture f(QStringLiteral("p_1"));
        // Were this record read for "p_1", the font size would be 40 and not the default 32.
        f.sync->subtitlePrefs = QJsonObject{{"fontSize", 40}};
        QCOMPARE(load(f).fontSize, 32.0);
        QVERIFY(runTask(f.container->notifier(subtitlePrefsProvider)->setPlaybackSpeed(2.0)).ok());
        QCOMPARE(f.prefs->getDouble("pref_playback_speed"), 2.0);
        QCOMPARE(f.container->read(subtitlePrefsProvider).value().value().playbackSpeed, 2.0);
        QCOMPARE(f.sync->calls, QStringList{});
        // The entries are device-wide: the built-in profile sees the same speed.
        f.sync->signedIn = false;
        // Signing out comes before the switch: the built-in profile does sync, and the cloud
        // record, which has no speed, would put 1.0 in place of 2.0.
        QVERIFY(f.switchProfile("default"));
        QVERIFY(waitUntil([&] { return f.container->read(subtitlePrefsProvider).valueOrNull(); }));
        QCOMPARE(load(f).playbackSpeed, 2.0);
    }

    void unreadableLocalEntryTakesDefault()
    {
        StoreFixture f;
        f.sync->signedIn = false;
        // A text where a number belongs counts as missing, so the load succeeds with 32.0.
        f.prefs->setString("subs_font_size", "large");
        QCOMPARE(load(f).fontSize, 32.0);
    }

    void overridesKeepOrderAndDropEmptyEntries()
    {
        StoreFixture f;
        auto store = f.container->notifier(channelTrackOverridesProvider);
        // "z" goes in before "a" so that a container sorted by key would fail the order check.
        QVERIFY(runTask(store->setAudio("z", "de")).ok());
        QVERIFY(runTask(store->setAudio("a", "fr")).ok());
        // Changing an existing entry keeps its place and its other language: "z" stays first and
        // still has "de".
        QVERIFY(runTask(store->setSubtitle("z", "off")).ok());
        QCOMPARE(channels(f.container->read(channelTrackOverridesProvider).value().value()), (QStringList{"z", "a"}));
        QCOMPARE(findTrackOverride(overrides(f), "z"), (ChannelTrackOverride{"de", "off"}));

        QVERIFY(runTask(store->setAudio("a", "")).ok());  // only an audio language: the entry goes
        QCOMPARE(channels(overrides(f)), QStringList{"z"});
        QVERIFY(runTask(store->set("m", ChannelTrackOverride{QString(), "en"})).ok());
        QCOMPARE(findTrackOverride(overrides(f), "m"), (ChannelTrackOverride{QString(), "en"}));
        // Setting an entry with neither language removes it, just as clearing its last language
        // does.
        QVERIFY(runTask(store->set("z", ChannelTrackOverride{})).ok());
        QCOMPARE(channels(overrides(f)), QStringList{"m"});

        QVERIFY(runTask(store->setAudio("b", "it")).ok());
        f.restart();
        QVERIFY(f.switchProfile("p_1"));  // device-wide
        QCOMPARE(channels(overrides(f)), (QStringList{"m", "b"}));
        // The raw text is checked because QJsonObject sorts its keys and would hide the written
        // order.
        QCOMPARE(jsonObjectKeyOrder(f.stored("channel_track_overrides.v1").toUtf8()), (QStringList{"m", "b"}));
        QCOMPARE(f.sync->calls, QStringList{});
    }

    // Each row breaks the text one level deeper: the syntax, the outer type, the entry, the
    // language inside it.
    void garbageLoadsEmptyAndIsOverwritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "{oops";
        QTest::newRow("a list") << "[1,2]";
        QTest::newRow("value not an object") << R"({"c":"en"})";
        QTest::newRow("language not a text") << R"({"c":{"a":5}})";
    }
    void garbageLoadsEmptyAndIsOverwritten()
    {
        QFETCH(QString, text);
        StoreFixture f;
        f.prefs->setString("channel_track_overrides.v1", text);
        QCOMPARE(overrides(f).size(), 0);
        // Loading leaves the unreadable text where it is; the first change replaces it.
        QCOMPARE(f.stored("channel_track_overrides.v1"), text);
        QVERIFY(runTask(f.container->notifier(channelTrackOverridesProvider)->setSubtitle("c", "en")).ok());
        // The audio language that was not set is left out of the entry, not written as an empty
        // text.
        QCOMPARE(f.stored("channel_track_overrides.v1"), QStringLiteral(R"({"c":{"s":"en"}})"));
    }

    void keyOrderOfEscapedAndNestedText()
    {
        // The brace and the comma inside texts must not end a value, the nested "x" and "y" are
        // not listed, and the repeated key counts once, at its first place.
        const QByteArray text = " { \"b\\\"q\" : {\"x\":[1,{\"y\":\"}\"}]}, \"a\" : \"s,t\", \"b\\\"q\": 1, \"\\u00e9\":null } ";
        QCOMPARE(jsonObjectKeyOrder(text), (QStringList{"b\"q", "a", QStringLiteral("\u00e9")}));
        QCOMPARE(jsonObjectKeyOrder("{}"), QStringList{});
    }
};

// The test class is declared in a .cpp file, so its moc file has to be included after it for
// Q_OBJECT to link.
VELMORA_TEST_GUILESS_MAIN(TestPlayerPrefs)
#include "tst_player_prefs.moc"
