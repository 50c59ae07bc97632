/*
 * Checks the profile list, the PINs that lock the app and single profiles, and the rating limit
 * that decides what a profile may watch. The list tests run a container whose store arrives late,
 * and compare the published profiles with the stored text. The PIN tests build controllers
 * directly on a memory store and a clock moved by hand, so that waits pass at once and a second
 * controller on the same store stands for a restart. The rating tests are a table of rating, cap
 * and expected answer.
 */
#include "test_main.h"
#include "data/profiles/pin_controller.h"
#include "data/profiles/profiles_notifier.h"
#include "container_fixture.h"
#include "json_key_orders.h"
#include "platform/store/memory_pref_store.h"
#include "task_wait.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Adds a fixed clock and a delayed store to the container, so tests can predict new ids and can
// look at the state before loading has finished.
struct ProfilesFixture : ContainerFixture
{
    // New profile ids are made from this time in milliseconds, so the first profile added becomes
    // "p_1700000000123".
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'700'000'000'123);

    ProfilesFixture()
    {
        // The store arrives a moment later, as a real one may.
        setup.prefsArriveAfter(std::chrono::milliseconds(5)).withClock(clock);
        // The restart comes after the setup is changed so that the container the tests use is
        // built with the late store and this clock.
        restart();
    }
    // Unwraps the result, so it suits lists that load; the test of corrupt lists reads the
    // provider itself to see the failure.
    QList<Profile> profiles() { return runTask(container->readAsync(profilesProvider)).value(); }
};

QStringList ids(const QList<Profile> &profiles)
{
    QStringList out;
    for (const Profile &p : profiles)
        out << p.id;
    return out;
}

// "Me" (5555) and "Dad" (7777) behind PINs, on a clock the test moves.
struct TwoPins
{
    // The store and the clock must stay declared before the two controllers: members are
    // initialised in this order, and lock() hands both on.
    std::shared_ptr<MemoryPrefStore> prefs = std::make_shared<MemoryPrefStore>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ProfilePinController> me = lock("default");
    std::shared_ptr<ProfilePinController> dad = lock("p_3");

    TwoPins()
    {
        (void)runTask(me->set("5555"));
        (void)runTask(dad->set("7777"));
    }
    // Another controller of the same stored PIN, as after a restart.
    [[nodiscard]] std::shared_ptr<ProfilePinController> lock(const QString &id) const
    {
        // The new controller shares only the store and the clock with earlier ones, so whatever it
        // knows of a PIN or its wrong entries was stored.
        return std::make_shared<ProfilePinController>(prefs, id, clock);
    }
};

}  // namespace

class TestProfiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartWritesBuiltInProfile_data()
    {
        QTest::addColumn<QVariant>("stored");
        // An invalid QVariant stands for no entry at all, which a QString column could not tell
        // apart from an empty text.
        QTest::addRow("missing") << QVariant();
        QTest::addRow("empty text") << QVariant(QString());
        QTest::addRow("empty JSON list") << QVariant(QStringLiteral("[]"));
    }

    void firstStartWritesBuiltInProfile()
    {
        QFETCH(QVariant, stored);
        ProfilesFixture f;
        if (stored.isValid())
            f.prefs->setString("profiles.v1", stored.toString());
        const QList<Profile> profiles = f.profiles();
        QCOMPARE(ids(profiles), QStringList{"default"});
        QCOMPARE(profiles[0].name, QStringLiteral("Me"));
        QCOMPARE(profiles[0].emoji, QStringLiteral("🍋"));
        // Reads the store and not the provider, to show that the built-in profile was written and
        // not just published.
        const auto written = QJsonDocument::fromJson(f.prefs->getString("profiles.v1")->toUtf8()).array();
        QCOMPARE(written.size(), 1);
        // The colour is an ARGB number, here 4294928970, which is too large for a 32-bit int;
        // hence toInteger().
        QCOMPARE(written[0].toObject().value("color").toInteger(), 0xFFFF6A4A);
    }

    // Unlike an empty list, a damaged one must not be replaced by the built-in profile, since that
    // would wipe out the profiles still in the text.
    void corruptListIsAnErrorAndStaysStored_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addRow("not JSON") << "{oops";
        QTest::addRow("not a list") << R"({"id":"x"})";
        QTest::addRow("color as text") << R"([{"id":"p_1","color":"red"}])";
    }

    void corruptListIsAnErrorAndStaysStored()
    {
        QFETCH(QString, stored);
        ProfilesFixture f;
        f.prefs->setString("profiles.v1", stored);
        // Keeps the result wrapped, because the failure itself is what is expected here.
        auto r = runTask(f.container->readAsync(profilesProvider));
        QVERIFY(r.failed());
        QCOMPARE(*f.prefs->getString("profiles.v1"), stored);
    }

    void fromJsonDefaultsAndRoundTrip()
    {
        // A numeric id is taken as text, and 4294901760 is 0xFFFF0000, opaque red, which JSON may
        // deliver as a double.
        const Profile p = Profile::fromJson(QJsonObject{{"id", 5}, {"color", 4294901760.0}});
        QCOMPARE(p.id, QStringLiteral("5"));
        QCOMPARE(p.name, QStringLiteral("Profile"));
        QCOMPARE(p.emoji, QStringLiteral("🍋"));
        QCOMPARE(p.color(), QColor::fromRgba(0xFFFF0000));
        QVERIFY(!p.maxRating);
        const Profile kid{"p_2", "Kid", "🐻", 0xFF00FF00, QStringLiteral("PG"), QStringLiteral("/a.png")};
        const Profile back = Profile::fromJson(kid.toJson());
        QCOMPARE(back.maxRating, kid.maxRating);
        QCOMPARE(back.avatarPath, kid.avatarPath);
        // An absent limit is left out of the JSON altogether, which lets it be read back as
        // absent.
        QVERIFY(!Profile::builtInDefault().toJson().contains("maxRating"));
        // A limit of the wrong type throws, though a numeric id is converted: quietly dropping the
        // limit would leave the profile unrestricted.
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, Profile::fromJson(QJsonObject{{"maxRating", 3}}));
    }

    // The optional fields of copyWith() have two layers: an absent outer one keeps the old value,
    // while a given outer one with nothing inside clears it.
    void copyWithClearsOnlyWhenGivenAbsent()
    {
        const Profile kid{"p_2", "Kid", "🐻", 1, QStringLiteral("PG"), std::nullopt};
        QCOMPARE(kid.copyWith({.name = QStringLiteral("K")}).maxRating, QStringLiteral("PG"));
        // The explicit inner type matters: a plain std::nullopt would make the outer layer absent,
        // and "PG" would be kept.
        QVERIFY(!kid.copyWith({.maxRating = std::optional<QString>{}}).maxRating);
        QCOMPARE(kid.copyWith({.name = QStringLiteral("K")}).id, QStringLiteral("p_2"));
    }

    void addSaveAndRemove()
    {
        ProfilesFixture f;
        auto notifier = f.container->notifier(profilesProvider);
        const Profile added = runTask(notifier->add("Kid", "🐻", 0xFF112233, QStringLiteral("PG"))).value();
        // The clock stands still during the test, so the id is exactly "p_" and the fixture's
        // start time.
        QCOMPARE(added.id, QStringLiteral("p_1700000000123"));
        QCOMPARE(ids(f.profiles()), (QStringList{"default", "p_1700000000123"}));
        // A second one in the same millisecond takes the next free one: a shared id would share its PIN and cap.
        const Profile twin = runTask(notifier->add("Sam", "🎮", 0xFF112233, std::nullopt)).value();
        QCOMPARE(twin.id, QStringLiteral("p_1700000000124"));
        // With the twin gone, the list is the built-in profile and "Kid", so index 1 below is the
        // saved one.
        QVERIFY(runTask(notifier->remove(twin.id)).ok());

        QVERIFY(runTask(notifier->save(added.copyWith({.name = QStringLiteral("Kiddo")}))).ok());
        // The rebuilt container has to read the list from the store, and the notifier is then
        // fetched again from that container.
        f.restart();
        QCOMPARE(f.profiles()[1].name, QStringLiteral("Kiddo"));  // stored, not only published

        // Removing "default" does nothing.
        notifier = f.container->notifier(profilesProvider);
        QVERIFY(runTask(notifier->remove("default")).ok());
        QCOMPARE(f.profiles().size(), 2);
    }

    void storedInFieldOrderAndReadInAnyOrder()
    {
        ProfilesFixture f;
        auto notifier = f.container->notifier(profilesProvider);
        const Profile added = runTask(notifier->add("Kid", "🐻", 0xFF112233, QStringLiteral("PG"))).value();
        // The avatar is set so that the second profile has both optional fields and shows all six
        // keys.
        QVERIFY(runTask(notifier->save(added.copyWith({.avatarPath = QStringLiteral("/a.png")}))).ok());
        // The order is checked in the raw text, because parsing into a QJsonObject sorts the keys.
        // The built-in profile has neither optional field and so shows four keys.
        QCOMPARE(jsonKeyOrders(f.prefs->getString("profiles.v1")->toUtf8()),
                 (QList<QStringList>{{"id", "name", "emoji", "color"},
                                     {"id", "name", "emoji", "color", "maxRating", "avatarPath"}}));

        // As older builds wrote it, keys sorted.
        const QList<Profile> before = f.profiles();
        // Going through QJsonObject is what sorts the keys here; the content stays the same.
        QJsonArray old;
        for (const Profile &p : before)
            old.append(p.toJson());
        f.prefs->setString("profiles.v1", QJsonDocument(old).toJson(QJsonDocument::Compact));
        // Makes sure the premise holds: "avatarPath" comes first when sorted, and index 1 is the
        // profile that has one.
        QCOMPARE(jsonKeyOrders(f.prefs->getString("profiles.v1")->toUtf8())[1].first(), QStringLiteral("avatarPath"));
        f.restart();
        QJsonArray after;
        for (const Profile &p : f.profiles())
            after.append(p.toJson());
        // Objects compare by key and value, so this holds whatever order the keys were read in.
        QCOMPARE(after, old);
    }

    void removeDeletesPerProfileEntriesAndSwitchesCurrent()
    {
        ProfilesFixture f;
        // The entries leave out emoji and colour, which a stored profile may do, as defaults fill
        // them.
        f.prefs->setString("profiles.v1", R"([{"id":"default","name":"Me"},{"id":"p_9","name":"Bo"}])");
        f.prefs->setString("profiles.current", "p_9");
        for (const char *key : {"favorites.p_9", "recents.p_9", "pin.p_9"})  // two of the five are missing
            f.prefs->setString(key, "x");
        f.prefs->setString("favorites.default", "keep");
        // This read must come before any wait: until the store arrives the built-in id is given,
        // and the stored choice "p_9" follows later.
        QCOMPARE(f.container->read(currentProfileIdProvider), QStringLiteral("default"));  // store still loading
        QVERIFY(waitUntil([&] { return f.container->read(currentProfileIdProvider) == "p_9"; }));
        QCOMPARE(f.container->read(currentProfileProvider).name, QStringLiteral("Bo"));

        // The profile being removed is the current one, so the choice must move to "default" both
        // in the published state and in the store.
        QVERIFY(runTask(f.container->notifier(profilesProvider)->remove("p_9")).ok());
        QCOMPARE(ids(f.profiles()), QStringList{"default"});
        // Every entry kept for the profile must go, or it would outlive its owner; removing one
        // that was never written is no error.
        for (const char *key : {"favorites.p_9", "recents.p_9", "playback_positions.p_9", "downloads.v1.p_9", "pin.p_9"})
            QVERIFY2(!f.prefs->contains(key), key);
        // Another profile's entry of the same kind stays, so the removal goes by the full key.
        QVERIFY(f.prefs->contains("favorites.default"));
        QCOMPARE(f.container->read(currentProfileIdProvider), QStringLiteral("default"));
        QCOMPARE(*f.prefs->getString("profiles.current"), QStringLiteral("default"));
    }

    void currentProfileWhileLoadingIsBuiltIn()
    {
        ProfilesFixture f;
        f.prefs->setString("profiles.v1", R"([{"id":"default","name":"Stored name"}])");
        QCOMPARE(f.container->read(currentProfileProvider).name, QStringLiteral("Me"));
        // Waits for the list itself; the current profile depends on it and may follow a little
        // later, hence the wait below.
        f.profiles();
        QVERIFY(waitUntil([&] { return f.container->read(currentProfileProvider).name == "Stored name"; }));
        QVERIFY(isSyncedProfile("default"));
        QVERIFY(!isSyncedProfile("p_1"));
    }

    void pins()
    {
        auto prefs = std::make_shared<MemoryPrefStore>();
        PinController app(prefs);
        QVERIFY(!app.isSet());
        // Without a PIN no entry matches, not even an empty one, so "no PIN" has to be asked
        // through isSet().
        QVERIFY(!app.verify(""));
        QVERIFY(!app.verify("1234"));
        QVERIFY(runTask(app.set("1234")).ok());
        QVERIFY(app.isSet());
        const QString stored = *prefs->getString("pin_hash");
        // The prefix tells the salted form from the older bare digest, which has none.
        QVERIFY(stored.startsWith("pbkdf2$"));
        QVERIFY(!stored.contains("1234"));
        QVERIFY(!app.verify("1235"));
        QVERIFY(!app.verify(""));
        QVERIFY(app.verify("1234"));
        QVERIFY(runTask(app.set("1234")).ok());
        QVERIFY(*prefs->getString("pin_hash") != stored);  // a fresh salt every time
        // Setting an empty PIN works as clear(): afterwards no PIN is set.
        QVERIFY(runTask(app.set("")).ok());
        QVERIFY(!app.isSet());
        QVERIFY(runTask(app.set("9")).ok());
        QVERIFY(runTask(app.clear()).ok());
        QVERIFY(!prefs->contains("pin_hash"));

        // The profile PIN has a key of its own, "pin.p_7", in the same store where the app PIN
        // uses "pin_hash".
        ProfilePinController kid(prefs, "p_7");
        QVERIFY(runTask(kid.set("0000000000")).ok());
        QVERIFY(prefs->contains("pin.p_7"));
        QVERIFY(kid.verify("0000000000"));
    }

    void legacyDigestVerifiesAndIsStoredAgain()
    {
        auto prefs = std::make_shared<MemoryPrefStore>();
        // The older form is the plain SHA-256 of the PIN in hex, without salt or prefix.
        prefs->setString("pin_hash", QString::fromLatin1(QCryptographicHash::hash("4321", QCryptographicHash::Sha256).toHex()));
        PinController app(prefs);
        QVERIFY(app.isSet());
        QVERIFY(!app.verify("1234"));
        // A wrong entry must leave the old digest alone; the new form can be made only once the
        // right PIN has been typed.
        QVERIFY(!prefs->getString("pin_hash")->startsWith("pbkdf2$"));
        QVERIFY(app.verify("4321"));
        QVERIFY(prefs->getString("pin_hash")->startsWith("pbkdf2$"));
        // Checks the PIN against the entry just rewritten, where a faulty conversion would lock
        // the user out.
        QVERIFY(app.verify("4321"));
    }

    // Any of several PINs opens one gate; a wrong entry counts against each, so guessing is no faster. A
    // right one clears what the gate counted against all of them, not only against the PIN that matched.
    void anyOfSeveralPins()
    {
        TwoPins f;
        const auto &me = f.me, &dad = f.dad;
        const auto &clock = f.clock;
        AnyPinGate gate({me, dad});
        // Empty until a PIN has matched; afterwards it is the store key of the last match, which
        // tells whose PIN opened the gate.
        QVERIFY(gate.matchedKey().isEmpty());
        QCOMPARE(gate.check("7777"), PinCheck::Right);
        QCOMPARE(gate.matchedKey(), QStringLiteral("pin.p_3"));
        QCOMPARE(gate.check("5555"), PinCheck::Right);
        QCOMPARE(gate.matchedKey(), QStringLiteral("pin.default"));
        // Each wrong entry is counted once for "Me" and once for "Dad", so both reach the limit
        // together and the gate has to wait.
        for (int i = 0; i < kPinFreeTries; ++i)
            QCOMPARE(gate.check("0000"), PinCheck::Wrong);
        QCOMPARE(me->failures(), kPinFreeTries);
        QCOMPARE(dad->failures(), kPinFreeTries);
        QCOMPARE(gate.waitMs(), kPinFirstWaitMs);
        // The right PIN gets the same answer as a wrong one would during the wait, so the reply
        // gives nothing away.
        QCOMPARE(gate.check("7777"), PinCheck::Waiting);
        clock->advance(kPinFirstWaitMs);
        QCOMPARE(gate.check("7777"), PinCheck::Right);
        QCOMPARE(dad->failures(), 0);
        // "Me" is cleared although the PIN of "Dad" matched, because all of these wrong entries
        // were counted by the gate.
        QCOMPARE(me->failures(), 0);
        // One more typo starts a new count: no wait, and "Me" is not locked out of its own profile.
        QCOMPARE(gate.check("0000"), PinCheck::Wrong);
        QCOMPARE(gate.waitMs(), 0);
        QCOMPARE(me->waitMs(), 0);
        QCOMPARE(me->check("5555"), PinCheck::Right);
        // A gate without PINs lets nobody in: with nothing to match, the entry is wrong and there
        // is no wait.
        QCOMPARE(AnyPinGate({}).check("7777"), PinCheck::Wrong);
    }

    // Wrong entries at a PIN's own prompt were aimed at it alone: a right entry of another PIN at a gate
    // leaves them, and the gate's own, counted in a run before a restart, go.
    void aGateForgivesOnlyWhatGatesCounted()
    {
        TwoPins f;
        const auto &me = f.me, &dad = f.dad;
        const auto &clock = f.clock;
        // These three are typed at the prompt of "Me" alone, and so they are not the gate's to
        // forgive.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(me->check("0000"), PinCheck::Wrong);
        // Every pass builds a new gate, and the count still grows, since it belongs to the
        // controllers and not to the gate.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(AnyPinGate({me, dad}).check("1111"), PinCheck::Wrong);
        // Both kinds add up towards one limit: 3 own and 2 from the gate make 5, which earns the
        // first wait.
        QCOMPARE(me->failures(), kPinFreeTries);
        QCOMPARE(me->waitMs(), kPinFirstWaitMs);
        clock->advance(kPinFirstWaitMs);
        // New controllers know the counts from the store alone, so the stored entry has to keep
        // the gate's share apart from the PIN's own.
        AnyPinGate later({f.lock("default"), f.lock("p_3")});
        QCOMPARE(later.check("7777"), PinCheck::Right);
        QCOMPARE(dad->failures(), 0);
        // The gate's 2 are taken off the 5 and the 3 stay. The older controller sees this too, so
        // it must not go by a count it remembers from before.
        QCOMPARE(me->failures(), 3);
        QCOMPARE(me->waitMs(), 0);
        QCOMPARE(me->check("5555"), PinCheck::Right);
        // A right entry at the PIN's own prompt clears everything and removes the stored count.
        QVERIFY(!f.prefs->contains("pin_attempts.default"));
    }

    // Five wrong entries earn a wait that doubles with each wrong one after it; a restart keeps it.
    void wrongEntriesEarnGrowingWaits()
    {
        auto prefs = std::make_shared<MemoryPrefStore>();
        auto clock = std::make_shared<ManualClock>();
        QVERIFY(runTask(ProfilePinController(prefs, "p_7").set("2468")).ok());
        // Held by pointer so that it can be replaced below by a new controller on the same store.
        auto kid = std::make_unique<ProfilePinController>(prefs, "p_7", clock);
        // The first four wrong entries are free; the fifth, after the loop, starts the wait of 30
        // seconds.
        for (int i = 0; i < kPinFreeTries - 1; ++i) {
            QCOMPARE(kid->check("0000"), PinCheck::Wrong);
            QCOMPARE(kid->waitMs(), 0);
        }
        QCOMPARE(kid->check("0000"), PinCheck::Wrong);
        QCOMPARE(kid->waitMs(), 30'000);
        kid = std::make_unique<ProfilePinController>(prefs, "p_7", clock);  // as after a restart
        QCOMPARE(kid->waitMs(), 30'000);
        // While the wait runs even the right PIN is not compared.
        QCOMPARE(kid->check("2468"), PinCheck::Waiting);
        // 29 of the 30 seconds pass, so 1000 ms are left; the entry after the next step is
        // compared as soon as the wait reaches 0.
        clock->advance(29'000);
        QCOMPARE(kid->waitMs(), 1'000);
        clock->advance(1'000);
        // A served wait doesn't reset the count: the sixth wrong entry earns 60 seconds and the
        // seventh 120.
        QCOMPARE(kid->check("1111"), PinCheck::Wrong);
        QCOMPARE(kid->waitMs(), 60'000);
        clock->advance(60'000);
        QCOMPARE(kid->check("1111"), PinCheck::Wrong);
        QCOMPARE(kid->waitMs(), 120'000);
        clock->advance(120'000);
        QCOMPARE(kid->check("2468"), PinCheck::Right);
        QCOMPARE(kid->failures(), 0);
        // The stored count is removed with the right entry, so a restart can't bring the old wait
        // back.
        QVERIFY(!prefs->contains("pin_attempts.p_7"));
        // The app PIN keeps its own count; a clock set back never makes the wait longer than the longest.
        PinController app(prefs, clock);
        QVERIFY(runTask(app.set("1357")).ok());
        // Thirty wrong entries double the wait 25 times after the first, far beyond the longest
        // one, so the cap has to take hold.
        for (int i = 0; i < 30; ++i) {
            (void)app.check("0000");
            // The wait must pass before the next entry, which would otherwise get Waiting and not
            // be counted as wrong.
            clock->advance(app.waitMs());
        }
        QCOMPARE(kid->failures(), 0);
        QCOMPARE(app.check("0000"), PinCheck::Wrong);
        QCOMPARE(app.waitMs(), kPinLongestWaitMs);
        // Measured plainly against the clock, the rest would now be eleven times the longest wait;
        // it is cut down to one.
        clock->advance(-10 * kPinLongestWaitMs);
        QCOMPARE(app.waitMs(), kPinLongestWaitMs);
        // Setting a new PIN starts the count anew.
        QVERIFY(runTask(app.set("1357")).ok());
        QCOMPARE(app.waitMs(), 0);
        // The right PIN is accepted at once, so the new PIN inherits neither the count nor the
        // wait of the old one.
        QCOMPARE(app.check("1357"), PinCheck::Right);
    }

    void unlockAndControllerProviders()
    {
        ProfilesFixture f;
        QVERIFY(!f.container->read(pinUnlockProvider));
        // The unlocked state starts as false and changes through this call; here no PIN is checked
        // on the way.
        f.container->notifier(pinUnlockProvider)->unlock();
        QVERIFY(f.container->read(pinUnlockProvider));
        auto controller = runTask(f.container->readAsync(pinControllerProvider)).value();
        QVERIFY(!controller->isSet());
        // The provider takes a profile id, and the key shows that the controller was made for that
        // profile.
        auto kid = runTask(f.container->readAsync(profilePinProvider("p_1"))).value();
        QCOMPARE(kid->key(), QStringLiteral("pin.p_1"));
    }

    // One age scale for the film and television ladders, in the spellings servers send, with other
    // countries' age forms compared by age.
    void ratings_data()
    {
        // Both columns are QVariant so that a row can tell an absent rating from a blank one.
        QTest::addColumn<QVariant>("rating");
        QTest::addColumn<QVariant>("maximum");
        QTest::addColumn<bool>("allowed");
        // A null pointer becomes an invalid QVariant, meaning absent. fromUtf8() is needed for the
        // row with the non-breaking hyphen.
        const auto row = [](const char *name, const char *rating, const char *maximum, bool allowed) {
            QTest::addRow("%s", name) << (rating ? QVariant(QString::fromUtf8(rating)) : QVariant())
                                      << (maximum ? QVariant(QString::fromUtf8(maximum)) : QVariant()) << allowed;
        };
        // One ladder
        row("PG-13 under PG", "PG-13", "PG", false);
        row("pg under PG-13", "pg", "PG-13", true);
        row("TV-MA under TV-14", "TV-MA", "TV-14", false);
        row("tv ma under TV-14", "tv ma", "TV-14", false);
        row("TV14 under TV-PG", "TV14", "TV-PG", false);
        row("TV-PG under TV14", "TV-PG", "TV14", true);
        row("equal", "R", "R", true);
        row("NC-17 under R", "NC-17", "R", false);
        // Across the ladders
        row("TV-MA under PG", "TV-MA", "PG", false);
        row("TV-14 under PG", "TV-14", "PG", false);
        row("TV-MA under G", "TV-MA", "G", false);
        row("R under TV-PG", "R", "TV-PG", false);
        row("PG-13 under TV-PG", "PG-13", "TV-PG", false);
        row("R under TV-14", "R", "TV-14", false);
        // TV-PG and PG let each other through, so they share a step on the scale; the next row
        // checks the other direction.
        row("TV-PG under PG", "TV-PG", "PG", true);
        row("PG under TV-PG", "PG", "TV-PG", true);
        row("G under TV-Y", "G", "TV-Y", true);
        row("TV-G under G", "TV-G", "G", true);
        // TV-Y7 lies between two steps: above TV-G and G, but still within PG.
        row("TV-Y7 under TV-G", "TV-Y7", "TV-G", false);
        row("TV-Y7 under PG", "TV-Y7", "PG", true);
        // PG-13 and TV-14 also pass in both directions, although their names give different ages.
        row("TV-14 under PG-13", "TV-14", "PG-13", true);
        row("PG-13 under TV-14", "PG-13", "TV-14", true);
        row("TV-MA under R", "TV-MA", "R", true);
        // NC-17 is above both R and TV-MA, so neither cap lets it through.
        row("NC-17 under TV-MA", "NC-17", "TV-MA", false);
        // Spellings
        row("PG13 under PG", "PG13", "PG", false);
        row("NC17 under R", "NC17", "R", false);
        row("pg 13 under PG-13", "pg 13", "PG-13", true);
        row("Rated R under PG-13", "Rated R", "PG-13", false);
        row("rated pg under PG", "rated pg", "PG", true);
        // A leading country mark is dropped, with a hyphen or a slash, and the rest is read as
        // usual.
        row("US-PG-13 under PG", "US-PG-13", "PG", false);
        row("us/R under TV-14", "us/R", "TV-14", false);
        row("TVMA under TV-14", "TVMA", "TV-14", false);
        // The content letters at the end don't change the step: this is still TV-Y7 and so above
        // G.
        row("TV-Y7-FV under G", "TV-Y7-FV", "G", false);
        row("TV-14-LV under PG", "TV-14-LV", "PG", false);
        row("TV-MA-LSV under TV-14", "TV-MA-LSV", "TV-14", false);
        row("TV-PG-D under PG", "TV-PG-D", "PG", true);
        row("PG‑13 with a non-breaking hyphen under PG", "PG‑13", "PG", false);
        row("TV-14 under the cap pg13", "TV-14", "pg13", true);
        // Age forms
        row("DE-16 under PG", "DE-16", "PG", false);
        row("de/16 under R", "de/16", "R", true);
        row("FSK 16 under TV-14", "FSK 16", "TV-14", false);
        row("FSK16 under R", "FSK16", "R", true);
        // R takes an age of 16 but not 18, while NC-17 takes 18 as well.
        row("FSK 18 under R", "FSK 18", "R", false);
        row("FSK 18 under NC-17", "FSK 18", "NC-17", true);
        row("GB-18 under PG-13", "GB-18", "PG-13", false);
        // Letters around the number don't count: 12A is read as 12 and fits under 13, and MA15+ as
        // 15, which is over 14.
        row("GB-12A under PG-13", "GB-12A", "PG-13", true);
        row("AU-MA15+ under TV-14", "AU-MA15+", "TV-14", false);
        row("AU-MA15+ under R", "AU-MA15+", "R", true);
        row("18+ under R", "18+", "R", false);
        row("DE-12 under PG", "DE-12", "PG", false);
        row("DE-6 under PG", "DE-6", "PG", true);
        row("DE-0 under G", "DE-0", "G", true);
        row("de/13 under PG-13, the same age", "de/13", "PG-13", true);
        // An age is compared with the cap's own age: 14 is over the 13 of PG-13 but fits TV-14,
        // although those two caps let each other through.
        row("DE-14 under PG-13", "DE-14", "PG-13", false);
        row("DE-14 under TV-14", "DE-14", "TV-14", true);
        row("R under the age cap DE-16", "R", "DE-16", false);
        // What still passes
        row("unknown under PG", "Unrated", "PG", true);
        row("Not Rated under G", "Not Rated", "G", true);
        // A bare number is taken for a score and not an age; it needs a country or board in front,
        // or a plus sign behind, to count as one.
        row("a score under G", "16", "G", true);
        row("a decimal score under G", "7.5", "G", true);
        // A cap that can't be placed on the scale sets no limit, just like a blank or absent one.
        row("R under a cap off the scale", "R", "Family", true);
        row("TV-MA under empty", "TV-MA", "  ", true);
        row("TV-MA under none", "TV-MA", nullptr, true);
        row("no rating under PG", nullptr, "PG", true);
        row("blank rating under PG", " ", "PG", true);
    }

    void ratings()
    {
        QFETCH(QVariant, rating);
        QFETCH(QVariant, maximum);
        QFETCH(bool, allowed);
        // Turns an invalid QVariant into an absent rating but passes blank text on as it is, so
        // isRatingAllowed() itself has to deal with blanks.
        auto opt = [](const QVariant &v) { return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt; };
        QCOMPARE(isRatingAllowed(opt(rating), opt(maximum)), allowed);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestProfiles)
#include "tst_profiles.moc"
