// What a store operation costs now that it returns only once its change is on disk, on the stores' hot
// paths: a resume position saved during playback (500 positions kept), a favourite toggled (200 kept) and
// the line-up filters of a 50,000-channel source saved (every channel hidden). Each runs through the real
// store on a real settings file, durable (the preference store synced before the operation returns) and,
// in the same run, not durable: "_not_durable" is what the caller waited for before (the write left in
// memory), "_not_durable_with_qt_write" adds the write Qt made of it on the next pass of the event loop,
// on the same thread, so the sync was paid either way, only later. With the filters of a 50,000-channel
// line-up kept in the same file, every sync writes them again: the positions and favourites are timed
// with and without them. "sync_*" is the sync alone after one small change.
//
// Usage: bench_durable_writes [runs, default 30]

#include "bench_support.h"

#include "data/favorites/favorites_notifier.h"
#include "data/live/channel_prefs_notifier.h"
#include "data/playback/playback_notifier.h"
#include "data/store/pref_keys.h"
#include "platform/services.h"
#include "platform/store/memory_credential_store.h"
#include "platform/store/settings_pref_store.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

using namespace velmora;

namespace {

constexpr int kLineUp = 50'000;
constexpr int kPositions = 500;
constexpr int kFavorites = 200;

enum class Mode { Durable, InMemory, QtWritesLater };

// The preference store as the application has it, except that a sync leaves the change in memory, as
// before. InMemory drops Qt's deferred write, so it is not counted against the next operation.
class InMemoryUntilLater final : public PrefStore
{
public:
    InMemoryUntilLater(const QString &file, Mode mode)
        : m_settings(file, QSettings::IniFormat)
        , m_mode(mode)
    {
    }
    ~InMemoryUntilLater() override { m_settings.sync(); }
    void sync() override
    {
        if (m_mode == Mode::InMemory)
            QCoreApplication::removePostedEvents(&m_settings, QEvent::UpdateRequest);
    }

protected:
    [[nodiscard]] std::optional<QVariant> read(const QString &key) const override
    {
        if (!m_settings.contains(key))
            return std::nullopt;
        return m_settings.value(key);
    }
    void write(const QString &key, const QVariant &value) override { m_settings.setValue(key, value); }
    void erase(const QString &key) override { m_settings.remove(key); }
    [[nodiscard]] QStringList allKeys() const override { return m_settings.allKeys(); }

private:
    QSettings m_settings;
    Mode m_mode;
};

ChannelPrefs wholeLineUpHidden(int salt)
{
    ChannelPrefs prefs;
    prefs.hiddenChannels.reserve(kLineUp);
    for (int i = 0; i < kLineUp; ++i)
        prefs.hiddenChannels.insert(QStringLiteral("provider-1:live:%1").arg(i + salt));
    prefs.setupCompleted = true;
    return prefs;
}

struct Device
{
    std::shared_ptr<PrefStore> prefs;
    std::unique_ptr<ProviderContainer> container;
};

Device start(std::shared_ptr<PrefStore> prefs)
{
    Device device{prefs, nullptr};
    device.container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        sharedPrefsProvider.overrideWithValue(prefs),
        credentialStoreProvider.overrideWithValue(std::make_shared<MemoryCredentialStore>())});
    return device;
}

// A settings file holding what a player keeps, written at once; with the whole line-up's filters when lineUp.
void fill(const QString &file, bool lineUp)
{
    SettingsPrefStore prefs(file);
    QJsonObject positions;
    for (int i = 0; i < kPositions; ++i) {
        const PlaybackPosition position{.positionSeconds = i, .durationSeconds = 5400, .updatedAtMs = i,
                                        .title = QStringLiteral("Film %1").arg(i), .seriesKey = std::nullopt};
        positions.insert(QStringLiteral("provider-1:vod:%1").arg(i), position.toJson());
    }
    prefs.setJson(prefkeys::playbackPositions.of(QStringLiteral("default")), positions,
                  JsonOrder::each(PlaybackPosition::jsonOrder()));
    QJsonArray favorites;
    for (int i = 0; i < kFavorites; ++i)
        favorites.append(QStringLiteral("provider-1:live:%1").arg(i));
    prefs.setJson(prefkeys::favorites.of(QStringLiteral("default")), favorites);
    if (lineUp)
        prefs.setJson(ChannelPrefsNotifier::localKey(QStringLiteral("provider-1")), wholeLineUpHidden(0).toJson(),
                      ChannelPrefs::jsonOrder());
    prefs.sync();
}

template<typename Op>
bench::Timing timeOperation(int runs, const QString &file, Mode mode, Op op)
{
    std::shared_ptr<PrefStore> prefs;
    if (mode == Mode::Durable)
        prefs = std::make_shared<SettingsPrefStore>(file);
    else
        prefs = std::make_shared<InMemoryUntilLater>(file, mode);
    Device device = start(prefs);
    int run = 0;
    op(*device.container, -1);  // builds the store
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return bench::timeRuns(runs, [&] {
        op(*device.container, run++);
        if (mode == Mode::QtWritesLater)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    });
}

void savePosition(ProviderContainer &c, int run)
{
    const PlaybackPosition position{.positionSeconds = 600 + run, .durationSeconds = 5400, .updatedAtMs = 1'000'000 + run,
                                    .title = QStringLiteral("Playing"), .seriesKey = std::nullopt};
    if (run < 0)
        QCoro::waitFor(c.readAsync(playbackProvider));
    else
        QCoro::waitFor(c.notifier(playbackProvider)->save(QStringLiteral("provider-1:vod:playing"), position));
}

void toggleFavorite(ProviderContainer &c, int run)
{
    if (run < 0)
        QCoro::waitFor(c.readAsync(favoritesProvider));
    else
        QCoro::waitFor(c.notifier(favoritesProvider)->toggle(QStringLiteral("provider-1:live:toggled")));
}

void saveLineUp(ProviderContainer &c, int run)
{
    const QString source = QStringLiteral("provider-1");
    if (run < 0)
        QCoro::waitFor(c.readAsync(channelPrefsProvider(source)));
    else
        QCoro::waitFor(c.notifier(channelPrefsProvider(source))->replace(wholeLineUpHidden(run + 1)));
}

void compare(const QByteArray &name, int runs, const QString &file, void (*op)(ProviderContainer &, int))
{
    const bench::Timing durable = timeOperation(runs, file, Mode::Durable, op);
    const bench::Timing inMemory = timeOperation(runs, file, Mode::InMemory, op);
    const bench::Timing qtWrites = timeOperation(runs, file, Mode::QtWritesLater, op);
    bench::print((name + "_durable").constData(), durable);
    bench::print((name + "_not_durable").constData(), inMemory);
    bench::print((name + "_not_durable_with_qt_write").constData(), qtWrites);
    bench::print((name + "_waited_more_median_ms").constData(), durable.medianMs - inMemory.medianMs);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, QByteArray(argv[1]).toInt()) : 30;
    QTemporaryDir dir;
    for (const bool lineUp : {false, true}) {
        const QString file = dir.filePath(lineUp ? QStringLiteral("with-lineup.conf") : QStringLiteral("small.conf"));
        fill(file, lineUp);
        const QByteArray suffix = lineUp ? "_with_lineup_file" : "";
        bench::print(("settings_file_kb" + suffix).constData(), double(QFileInfo(file).size()) / 1024.0);
        compare("position_save" + suffix, runs, file, savePosition);
        compare("favorite_toggle" + suffix, runs, file, toggleFavorite);
        {
            SettingsPrefStore prefs(file);
            int run = 0;
            const bench::Timing sync = bench::timeRuns(runs, [&] {
                prefs.setInt(QStringLiteral("bench_counter"), run++);
                prefs.sync();
            });
            bench::print(("sync" + suffix).constData(), sync);
        }
    }
    compare("lineup_50000_save", std::max(3, runs / 4), dir.filePath(QStringLiteral("with-lineup.conf")), saveLineUp);
    return 0;
}
