// A store operation that has returned has its change on disk: a process of its own makes one change
// through the real store on a real settings file and is killed (SIGKILL) the moment the operation returns;
// the next start finds the change.

#include "test_main.h"
#include "container_builder.h"
#include "data/account/auth/remembered_sign_in.h"
#include "data/account/auth/server_url_notifier.h"
#include "data/ai/ai_settings_notifier.h"
#include "data/downloads/downloads_notifier.h"
#include "data/favorites/favorites_notifier.h"
#include "data/favorites/recents_notifier.h"
#include "data/library/hidden_continue_notifier.h"
#include "data/library/recent_searches.h"
#include "data/live/channel_prefs_notifier.h"
#include "data/playback/playback_notifier.h"
#include "data/player/channel_track_overrides_notifier.h"
#include "data/player/quad_view_store.h"
#include "data/profiles/pin_controller.h"
#include "data/profiles/profiles_notifier.h"
#include "data/recordings/recordings_notifier.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "data/sources/providers_notifier.h"
#include "platform/store/settings_pref_store.h"
#include "source_builder.h"
#include "task_wait.h"
#include "ui/theme/theme_mode_controller.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>

#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

const char *const kChild = "tst_store_durability_child";
// Nothing listens there: a transfer started fails at once, after its record is stored.
const QString kNowhere = QStringLiteral("http://127.0.0.1:9/file.mp4");

using Step = std::function<bool(ProviderContainer &)>;

// One store operation: what the file holds before it (prepare, in the test's own process), the operation
// (in the child, killed as it returns), and what the next start must find.
struct Operation
{
    const char *name;
    Step prepare;
    Step act;
    Step check;
};

template<typename Task>
bool done(Task task)
{
    return runTask(std::move(task)).ok();
}

template<typename Provider>
auto valueOf(ProviderContainer &c, const Provider &provider)
{
    return runTask(c.readAsync(provider)).value();
}

const PlaybackPosition kPosition{.positionSeconds = 120, .durationSeconds = 600, .updatedAtMs = 1, .title = "Film",
                                 .seriesKey = std::nullopt};

bool addSource(ProviderContainer &c)
{
    return done(c.notifier(providersProvider)->add(sources::xtream("s9", "http://127.0.0.1:9", "u").name("Nine")));
}

std::optional<QString> sourceName(ProviderContainer &c)
{
    for (const auto &source : valueOf(c, providersProvider))
        if (source->id == "s9")
            return source->name;
    return std::nullopt;
}

bool addProfile(ProviderContainer &c)
{
    return done(c.notifier(profilesProvider)->add("Kid", "K", 0xFF00FF00, std::nullopt));
}

std::optional<Profile> addedProfile(ProviderContainer &c)
{
    for (const Profile &profile : valueOf(c, profilesProvider))
        if (profile.id != "default")
            return profile;
    return std::nullopt;
}

bool holdsDownload(ProviderContainer &c)
{
    const Downloads downloads = valueOf(c, downloadsProvider);
    return std::any_of(downloads.cbegin(), downloads.cend(), [](const Download &d) { return d.id == "s9:vod:5"; });
}

bool enqueueDownload(ProviderContainer &c)
{
    return done(c.notifier(downloadsProvider)->enqueue({.id = "s9:vod:5", .title = "Film", .url = kNowhere, .ext = "mp4"}));
}

const QList<Operation> &operations()
{
    static const QList<Operation> all{
        {"favourite added", {}, [](ProviderContainer &c) { return done(c.notifier(favoritesProvider)->toggle("c:1")); },
         [](ProviderContainer &c) { return valueOf(c, favoritesProvider) == QStringList{"c:1"}; }},
        {"favourite removed", [](ProviderContainer &c) { return done(c.notifier(favoritesProvider)->toggle("c:1")); },
         [](ProviderContainer &c) { return done(c.notifier(favoritesProvider)->toggle("c:1")); },
         [](ProviderContainer &c) { return valueOf(c, favoritesProvider).isEmpty(); }},
        {"channel played", {}, [](ProviderContainer &c) { return done(c.notifier(recentsProvider)->push("c:2")); },
         [](ProviderContainer &c) { return valueOf(c, recentsProvider) == QStringList{"c:2"}; }},
        {"position saved", {},
         [](ProviderContainer &c) { return done(c.notifier(playbackProvider)->save("s9:vod:1", kPosition)); },
         [](ProviderContainer &c) { return valueOf(c, playbackProvider).value("s9:vod:1").positionSeconds == 120; }},
        {"position cleared",
         [](ProviderContainer &c) { return done(c.notifier(playbackProvider)->save("s9:vod:1", kPosition)); },
         [](ProviderContainer &c) { return done(c.notifier(playbackProvider)->clear("s9:vod:1")); },
         [](ProviderContainer &c) { return valueOf(c, playbackProvider).isEmpty(); }},
        {"source added", {}, addSource, [](ProviderContainer &c) { return sourceName(c) == "Nine"; }},
        {"source edited", addSource,
         [](ProviderContainer &c) {
             return done(c.notifier(providersProvider)->updateProvider(
                 sources::xtream("s9", "http://127.0.0.1:9", "u").name("Renamed")));
         },
         [](ProviderContainer &c) { return sourceName(c) == "Renamed"; }},
        {"source removed", addSource, [](ProviderContainer &c) { return done(c.notifier(providersProvider)->remove("s9")); },
         [](ProviderContainer &c) { return !sourceName(c); }},
        // The next start keeps one of two copies of a source; what pointed at the other moves to it.
        {"copies of a source folded",
         [](ProviderContainer &c) {
             return addSource(c)
                 && done(c.notifier(providersProvider)->add(sources::xtream("s8", "http://127.0.0.1:9", "u").name("Eight")))
                 && done(c.notifier(favoritesProvider)->toggle("s8:1"));
         },
         [](ProviderContainer &c) { return valueOf(c, providersProvider).size() == 1; },
         [](ProviderContainer &c) {
             const SourceList sources = valueOf(c, providersProvider);
             return sources.size() == 1 && sources.first()->id == "s9"
                 && valueOf(c, favoritesProvider) == QStringList{"s9:1"};
         }},
        {"profile added", {}, addProfile, [](ProviderContainer &c) { return addedProfile(c) && addedProfile(c)->name == "Kid"; }},
        {"profile edited", addProfile,
         [](ProviderContainer &c) {
             Profile renamed = *addedProfile(c);
             renamed.name = "Teen";
             return done(c.notifier(profilesProvider)->save(renamed));
         },
         [](ProviderContainer &c) { return addedProfile(c)->name == "Teen"; }},
        {"profile removed", addProfile,
         [](ProviderContainer &c) { return done(c.notifier(profilesProvider)->remove(addedProfile(c)->id)); },
         [](ProviderContainer &c) { return !addedProfile(c); }},
        {"profile chosen", addProfile,
         [](ProviderContainer &c) { return done(c.notifier(currentProfileIdProvider)->set(addedProfile(c)->id)); },
         [](ProviderContainer &c) { return c.read(currentProfileIdProvider) == addedProfile(c)->id; }},
        {"download queued", {}, enqueueDownload, holdsDownload},
        {"download removed", enqueueDownload,
         [](ProviderContainer &c) { return done(c.notifier(downloadsProvider)->remove("s9:vod:5")); },
         [](ProviderContainer &c) { return !holdsDownload(c); }},
        {"recording started", {},
         [](ProviderContainer &c) {
             const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-3600);
             return done(c.notifier(recordingsProvider)
                             ->startCatchupRecording("s9:7", "News", std::nullopt, start, start.addSecs(1800),
                                                     kNowhere, "Evening news"));
         },
         [](ProviderContainer &c) { return valueOf(c, recordingsProvider).size() == 1; }},
        {"subtitle style", {}, [](ProviderContainer &c) { return done(c.notifier(subtitlePrefsProvider)->setFontSize(33)); },
         [](ProviderContainer &c) { return valueOf(c, subtitlePrefsProvider).fontSize == 33; }},
        {"line-up filters", {},
         [](ProviderContainer &c) {
             ChannelPrefs prefs;
             prefs.hiddenChannels = {"s9:1"};
             return done(c.notifier(channelPrefsProvider("s9"))->replace(prefs));
         },
         [](ProviderContainer &c) { return valueOf(c, channelPrefsProvider("s9")).hiddenChannels == QSet<QString>{"s9:1"}; }},
        {"track override", {},
         [](ProviderContainer &c) { return done(c.notifier(channelTrackOverridesProvider)->setAudio("c:1", "deu")); },
         [](ProviderContainer &c) { return valueOf(c, channelTrackOverridesProvider).size() == 1; }},
        {"continue row hidden", {}, [](ProviderContainer &c) { return done(c.notifier(hiddenContinueProvider)->hide("row")); },
         [](ProviderContainer &c) { return valueOf(c, hiddenContinueProvider) == QStringList{"row"}; }},
        {"app PIN set", {}, [](ProviderContainer &c) { return done(valueOf(c, pinControllerProvider)->set("2468")); },
         [](ProviderContainer &c) { return valueOf(c, pinControllerProvider)->verify("2468"); }},
        {"wrong PIN counted", [](ProviderContainer &c) { return done(valueOf(c, pinControllerProvider)->set("2468")); },
         [](ProviderContainer &c) { return valueOf(c, pinControllerProvider)->check("1111") == PinCheck::Wrong; },
         [](ProviderContainer &c) { return valueOf(c, pinControllerProvider)->failures() == 1; }},
        {"theme", {}, [](ProviderContainer &c) { return done(c.notifier(themeModeProvider)->set(ThemeMode::Dark)); },
         [](ProviderContainer &c) { return valueOf(c, themeModeProvider) == ThemeMode::Dark; }},
        {"account server", {},
         [](ProviderContainer &c) { return done(c.notifier(serverUrlProvider)->set("http://127.0.0.1:9")); },
         [](ProviderContainer &c) { return valueOf(c, serverUrlProvider) == "http://127.0.0.1:9"; }},
        {"remembered sign-in", {},
         [](ProviderContainer &c) { return done(c.notifier(rememberedSignInProvider)->remember("a@example.com", "A")); },
         [](ProviderContainer &c) { return valueOf(c, rememberedSignInProvider).email == "a@example.com"; }},
        {"AI switches", {},
         [](ProviderContainer &c) {
             return done(c.notifier(aiSettingsProvider)->save({.apiKey = {}, .enableImages = false}));
         },
         [](ProviderContainer &c) { return !valueOf(c, aiSettingsProvider).enableImages; }},
        {"recent search", {},
         [](ProviderContainer &c) { return !RecentSearches::add(*valueOf(c, sharedPrefsProvider), "s9", "default", "news").isEmpty(); },
         [](ProviderContainer &c) {
             return RecentSearches::load(*valueOf(c, sharedPrefsProvider), "s9", "default") == QStringList{"news"};
         }},
        {"multi-view layout", {},
         [](ProviderContainer &c) {
             valueOf(c, quadViewStoreProvider)->saveLastLayout({"c:1", "c:2"});
             return true;
         },
         [](ProviderContainer &c) { return valueOf(c, quadViewStoreProvider)->lastLayout() == QStringList{"c:1", "c:2"}; }},
    };
    return all;
}

const Operation *operationNamed(const QString &name)
{
    for (const Operation &operation : operations())
        if (name == QLatin1String(operation.name))
            return &operation;
    return nullptr;
}

// This machine's stores on the settings file, signed out; files under folder.
std::unique_ptr<ProviderContainer> startOn(const QString &settingsFile, const QString &folder)
{
    ContainerBuilder setup;
    std::shared_ptr<PrefStore> prefs = std::make_shared<SettingsPrefStore>(settingsFile);
    setup.withFoldersUnder(folder).with(sharedPrefsProvider.overrideWithValue(prefs));
    return setup.build();
}

// The child: <settings file> <folder> <operation>.
int performAndDie(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const Operation *operation = operationNamed(QString::fromUtf8(argv[3]));
    if (!operation)
        return 2;
    auto container = startOn(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    if (!operation->act(*container))
        return 3;
    ::kill(::getpid(), SIGKILL);
    return 4;
}

}  // namespace

VELMORA_TEST_CHILD(kChild, performAndDie)

class TestStoreDurability : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aChangeOutlivesAKillRightAfterItReturns_data()
    {
        QTest::addColumn<QString>("operation");
        for (const Operation &operation : operations())
            QTest::newRow(operation.name) << QString::fromLatin1(operation.name);
    }
    void aChangeOutlivesAKillRightAfterItReturns()
    {
        QFETCH(QString, operation);
        const Operation *op = operationNamed(operation);
        QTemporaryDir folder;
        const QString file = folder.filePath("Velmorane.conf");
        if (op->prepare)
            QVERIFY(op->prepare(*startOn(file, folder.path())));

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {kChild, file, folder.path(), operation});
        QVERIFY(child.waitForFinished(20'000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);  // killed as the operation returned

        QVERIFY(op->check(*startOn(file, folder.path())));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestStoreDurability)
#include "tst_store_durability.moc"
