// The live home's derivations over a 50,000-channel line-up: the groups, and the shown channels for a
// category change, and each key press through the panel's search layer over each category and the stacked
// layers of the player's channel sheet; medians and worst cases. The peak of a
// loaded line-up is taken in a process of its own.
// Target: every layer's worst key press under 16 ms on one core; worst_case_ms is the worst of every case
// above but by_id and groups (the screen derives both once per line-up), the targets line says whether it
// is met.
// m3u_<entries>_*: a playlist of 100,000 and of 1,000,000 entries read by the M3U reader into the line-up the
// screens are given, each in a process of its own, with the reply already in memory (the base): what the
// line-up holds beyond the reply (growth, from VmRSS with the line-up alive) and the peak on the way
// (VmHWM), per channel. The list of Channel records the reader made before runs beside it as the peer
// (list_*). Target: at most 350 bytes per channel of growth.
// live_home_display is the screen itself (offscreen, in a process of its own) showing the same line-up
// again, as it does on every change of favourites, recents, positions or guide.
// open_<screen>_<entries>_*: the same playlists' line-up (read as above, the reply kept) opened by a screen,
// each in a process of its own: the live home with line-up filters and a search typed (home), the line-up
// wizard (wizard), the player's guide sheet over the visible channels with favourites (guide_sheet). What
// opening adds (growth, VmRSS) and its peak (VmHWM) per channel, and with the line-up's own growth
// (total_bytes_per_channel). The peer, open_list_*, is the same line-up made into a list of Channel
// records, as these screens were given before. Target: at most 350 bytes per channel in total.

#include "bench_support.h"

#include "data/guide/epg_index_provider.h"
#include "data/live/channel_loader.h"
#include "data/live/channel_prefs_notifier.h"
#include "data/live/visible_channels.h"
#include "data/live/m3u_channels.h"
#include "data/live/m3u_parser.h"
#include "data/sources/providers_notifier.h"
#include "platform/images/image_loader.h"
#include "platform/services.h"
#include "platform/store/memory_credential_store.h"
#include "platform/store/memory_pref_store.h"
#include "ui/models/channel_filters.h"
#include "ui/models/channel_list_model.h"
#include "ui/screens/live/channel_panel.h"
#include "ui/screens/live/home_derivations.h"
#include "ui/screens/live/home_screen.h"
#include "ui/screens/live/lineup_wizard/lineup_wizard_screen.h"
#include "ui/screens/player/live_guide_sheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>

using namespace velmora;

namespace {

constexpr int kChannels = 50000;
constexpr int kGroups = 125;

QList<Channel> syntheticLineUp()
{
    const QStringList words{"News", "Sports", "Movies", "Kids", "Music", "Documentary", "Regional"};
    QList<Channel> channels;
    channels.reserve(kChannels);
    for (int i = 0; i < kChannels; ++i) {
        Channel c;
        c.id = QStringLiteral("big:%1").arg(100000 + i);
        c.providerId = QStringLiteral("big");
        c.name = QStringLiteral("UK: %1 Channel %2 HD").arg(words[i % words.size()]).arg(i + 1);
        c.group = QStringLiteral("UK | %1 %2").arg(words[(i / 7) % words.size()]).arg(i % kGroups);
        c.logo = QStringLiteral("http://logos.example/%1.png").arg(i);
        c.epgChannelId = QStringLiteral("ch%1.uk").arg(i);
        channels.append(c);
    }
    return channels;
}

// A playlist like a big provider's: one stream server and one logo server, a few hundred groups, and names,
// guide ids and logos of their own on every entry.
QByteArray syntheticPlaylist(int entries)
{
    static const char *const words[] = {"News", "Sports", "Movies", "Kids", "Music", "Documentary", "Regional"};
    QByteArray text = "#EXTM3U x-tvg-url=\"http://epg.example-iptv.com/guide.xml.gz\"\r\n";
    text.reserve(qsizetype(entries) * 250);
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(100000 + i);
        const QByteArray word = words[i % 7];
        const QByteArray group = "UK | " + QByteArray(words[(i / 7) % 7]) + ' ' + QByteArray::number(i % kGroups);
        text += "#EXTINF:-1 tvg-id=\"ch" + n + ".uk\" tvg-name=\"UK: " + word + ' ' + n
            + "\" tvg-logo=\"http://logos.example-iptv.com/images/channels/" + n + ".png\" group-title=\"" + group
            + "\",UK: " + word + " Channel " + n + " HD\r\n";
        text += "http://line.example-iptv.com:8080/live/username123/password456/" + n + ".ts\r\n";
    }
    return text;
}

// In a process of its own: "m3u:<entries>" reads the playlist into a line-up, "list:<entries>" into the list
// of Channel records; prints <prefix>_growth_mb, _peak_mb and their bytes per channel.
int readPlaylistCase(const QString &name)
{
    const QStringList parts = name.split(u':');
    const int entries = parts.value(1).toInt();
    const bool compact = parts.value(0) == QLatin1String("m3u");
    QByteArray playlist = syntheticPlaylist(entries);
    const double base = bench::startPeak();
    qsizetype count = 0;
    // Kept alive while the resident set is read.
    LineUp lineUp;
    QList<Channel> list;
    if (compact) {
        lineUp = M3uParser::lineUp(QByteArrayView(playlist), QStringLiteral("big"));
        count = lineUp.size();
    } else {
        list = channelsFromPlaylist(M3uParser::parse(QByteArrayView(playlist)), QStringLiteral("big"));
        count = list.size();
    }
    const double growth = bench::currentRssMb() - base;
    const double peak = bench::peakRssMb() - base;
    const QByteArray prefix = (compact ? "m3u_" : "list_") + QByteArray::number(entries);
    const auto line = [&](const char *what, double value) {
        bench::print((prefix + what).constData(), value);
    };
    line("_reply_mb", double(playlist.size()) / (1024.0 * 1024.0));
    bench::print((prefix + "_entries").constData(), static_cast<long long>(count));
    line("_growth_mb", growth);
    line("_peak_mb", peak);
    line("_growth_bytes_per_channel", growth * 1024 * 1024 / double(std::max<qsizetype>(count, 1)));
    line("_peak_bytes_per_channel", peak * 1024 * 1024 / double(std::max<qsizetype>(count, 1)));
    std::fflush(stdout);
    return count == entries ? 0 : 1;
}

// Runs readPlaylistCase in a fresh process and passes its lines on; the growth per channel, or -1.
double printPlaylistCase(const QString &name)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), name});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the playlist case %s failed\n", qPrintable(name));
        return -1;
    }
    const QByteArray out = child.readAllStandardOutput();
    std::fputs(out.constData(), stdout);
    for (const QByteArray &row : out.split('\n')) {
        if (row.contains("_growth_bytes_per_channel:"))
            return row.split(':').value(1).trimmed().toDouble();
    }
    return -1;
}

// Runs the event loop until done() holds, at most 30 s.
template <typename Done>
bool spinUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 30'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

IptvProvider bigSource()
{
    IptvProvider source;
    source.id = QStringLiteral("big");
    source.name = QStringLiteral("Big playlist");
    source.kind = ProviderKind::m3u;
    source.m3uUrl = QStringLiteral("http://127.0.0.1:9/big.m3u");
    return source;
}

// Filters as the wizard leaves them: a few groups and a channel in every hundred hidden.
ChannelPrefs bigFilters(const LineUp &lineUp)
{
    ChannelPrefs prefs;
    prefs.hiddenGroups = {QStringLiteral("UK | Kids 3"), QStringLiteral("UK | Music 11"), QStringLiteral("UK | News 7")};
    for (qsizetype i = 0; i < lineUp.size(); i += 100)
        prefs.hiddenChannels.insert(lineUp.id(i));
    prefs.setupCompleted = true;
    return prefs;
}

// One opening of a screen over the line-up, the screen kept open until the reading is taken.
class ScreenCase
{
public:
    ScreenCase(const QString &what, const LineUp &lineUp, const ChannelPrefs &prefs)
        : m_prefStore(std::make_shared<MemoryPrefStore>())
    {
        m_prefStore->setJson(ChannelPrefsNotifier::localKey(QStringLiteral("big")), prefs.toJson(),
                             ChannelPrefs::jsonOrder());
        m_container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            sharedPrefsProvider.overrideWithValue(std::shared_ptr<PrefStore>(m_prefStore)),
            credentialStoreProvider.overrideWithValue(std::shared_ptr<CredentialStore>(std::make_shared<MemoryCredentialStore>())),
            imageLoaderProvider.overrideWithValue(std::shared_ptr<ImageLoader>()),
            channelsProvider.overrideWith([lineUp](Ref, IptvProviderPtr) -> QCoro::Task<LineUp> { co_return lineUp; }),
            epgIndexProvider.overrideWith([](Ref, IptvProviderPtr) -> QCoro::Task<EpgIndex> { co_return EpgIndex(); }),
        });
        const auto source = std::make_shared<IptvProvider>(bigSource());
        if (what == QLatin1String("home")) {
            bool added = false;
            [](ProviderContainer &c, IptvProvider p, bool &done) -> QCoro::Task<> {
                co_await c.notifier(providersProvider)->add(p);
                done = true;
            }(*m_container, *source, added);
            auto *home = new HomeScreen(*m_container);
            m_screen.reset(home);
            home->resize(1280, 800);
            home->show();
            const qsizetype shown = visibleLineUp(lineUp, prefs).size();
            m_ok = spinUntil([&] { return added && home->panel()->shownCount() == shown; });
            home->panel()->setQuery(QStringLiteral("sports"));
            m_ok = m_ok && home->panel()->shownCount() > 0;
        } else if (what == QLatin1String("wizard")) {
            auto *wizard = new LineupWizardScreen(*m_container, lineUp, source);
            m_screen.reset(wizard);
            wizard->resize(1280, 800);
            wizard->show();
            m_ok = wizard->liveCount() > 0;
        } else if (what == QLatin1String("guide_sheet")) {
            auto *sheet = new LiveGuideSheet(source->name, lineUp.isEmpty() ? QString() : lineUp.id(lineUp.size() / 2),
                                             nullptr);
            m_screen.reset(sheet);
            sheet->resize(1280, 800);
            sheet->show();
            QStringList favourites;
            for (qsizetype i = 0; i < lineUp.size(); i += 997)
                favourites << lineUp.id(i);
            sheet->setChannels(visibleChannels(lineUp, prefs));
            sheet->setLists(favourites, favourites.mid(0, 20));
            sheet->setSearch(QStringLiteral("sports"));
            m_ok = !sheet->subtitleText().isEmpty();
        }
        settle();
    }

    [[nodiscard]] bool ok() const { return m_ok; }

private:
    std::shared_ptr<MemoryPrefStore> m_prefStore;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<QWidget> m_screen;
    bool m_ok = false;
};

// In a process of its own: "open:<screen>:<entries>" reads the playlist into a line-up, then opens the
// screen over it ("list" makes the line-up a list of Channel records instead); prints
// open_<screen>_<entries>_*.
int openScreenCase(const QString &name)
{
    const QStringList parts = name.split(u':');
    const QString what = parts.value(1);
    const int entries = parts.value(2).toInt();
    // Qt's own first-use costs (style, fonts, the widgets' statics) are paid on a small line-up first.
    {
        const LineUp small = M3uParser::lineUp(QByteArrayView(syntheticPlaylist(50)), QStringLiteral("big"));
        if (what != QLatin1String("list")) {
            ScreenCase warm(what, small, bigFilters(small));
            if (!warm.ok())
                return 1;
        }
    }
    settle();
    // Kept alive throughout, so no freed block of it is taken for what the screen holds.
    const QByteArray playlist = syntheticPlaylist(entries);
    const double start = bench::currentRssMb();
    const LineUp lineUp = M3uParser::lineUp(QByteArrayView(playlist), QStringLiteral("big"));
    const ChannelPrefs prefs = bigFilters(lineUp);
    const double lineUpGrowth = bench::currentRssMb() - start;
    const double base = bench::startPeak();
    bool ok = true;
    double growth = 0;
    double peak = 0;
    if (what == QLatin1String("list")) {
        const QList<Channel> list = lineUp.toList();
        ok = list.size() == lineUp.size();
        growth = bench::currentRssMb() - base;
        peak = bench::peakRssMb() - base;
    } else {
        const ScreenCase screen(what, lineUp, prefs);
        ok = screen.ok();
        growth = bench::currentRssMb() - base;
        peak = bench::peakRssMb() - base;
    }
    const QByteArray prefix = "open_" + what.toUtf8() + '_' + QByteArray::number(entries);
    const double count = double(std::max<qsizetype>(lineUp.size(), 1));
    const auto line = [&](const char *label, double value) { bench::print((prefix + label).constData(), value); };
    line("_growth_mb", growth);
    line("_peak_mb", peak);
    line("_growth_bytes_per_channel", growth * 1024 * 1024 / count);
    line("_peak_bytes_per_channel", peak * 1024 * 1024 / count);
    line("_lineup_bytes_per_channel", lineUpGrowth * 1024 * 1024 / count);
    line("_total_bytes_per_channel", (lineUpGrowth + growth) * 1024 * 1024 / count);
    std::printf("%s_target_bytes_per_channel: 350\n", prefix.constData());
    std::fflush(stdout);
    return ok && lineUp.size() == entries ? 0 : 1;
}

// Runs openScreenCase in a fresh, offscreen process and passes its lines on; the total per channel, or -1.
double printScreenCase(const QString &name)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), name});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the screen case %s failed\n", qPrintable(name));
        return -1;
    }
    const QByteArray out = child.readAllStandardOutput();
    std::fputs(out.constData(), stdout);
    for (const QByteArray &row : out.split('\n')) {
        if (row.contains("_total_bytes_per_channel:"))
            return row.split(':').value(1).trimmed().toDouble();
    }
    return -1;
}

// Each key press of typing the query and deleting it again, timed alone, three times over.
template <typename Press>
bench::Timing perKey(Press press)
{
    const QStringList typed{"s", "sp", "spo", "spor", "sport", "sports"};
    QStringList presses = typed;
    for (qsizetype i = typed.size() - 2; i >= 0; --i)
        presses << typed[i];
    presses << QString();
    std::vector<bench::Timing> samples;
    for (int round = 0; round < 3; ++round) {
        for (const QString &query : presses)
            samples.push_back(bench::timeRuns(1, [&] { press(query); }));
    }
    return bench::combined(samples);
}

// The screen over memory stores and one playlist whose line-up is the synthetic one, without a guide.
bench::Timing homeDisplays(const QList<Channel> &lineUp)
{
    ProviderContainer container({
        sharedPrefsProvider.overrideWithValue(std::shared_ptr<PrefStore>(std::make_shared<MemoryPrefStore>())),
        credentialStoreProvider.overrideWithValue(std::shared_ptr<CredentialStore>(std::make_shared<MemoryCredentialStore>())),
        imageLoaderProvider.overrideWithValue(std::shared_ptr<ImageLoader>()),
        channelsProvider.overrideWith([lineUp = LineUp(lineUp)](Ref, IptvProviderPtr) -> QCoro::Task<LineUp> { co_return lineUp; }),
        epgIndexProvider.overrideWith([](Ref, IptvProviderPtr) -> QCoro::Task<EpgIndex> { co_return EpgIndex(); }),
    });
    const IptvProvider source = bigSource();
    bool added = false;
    [](ProviderContainer &c, IptvProvider p, bool &done) -> QCoro::Task<> {
        co_await c.notifier(providersProvider)->add(p);
        done = true;
    }(container, source, added);
    HomeScreen home(container);
    home.resize(1280, 800);
    home.show();
    if (!spinUntil([&] { return added && home.panel()->shownCount() == lineUp.size(); })) {
        std::fprintf(stderr, "the live home never showed the line-up\n");
        return {-1, -1};
    }
    // Choosing the shown category again displays everything again, nothing having changed.
    return bench::timeRuns(15, [&] { home.chooseCategory(home.category()); });
}

// The screen's case runs in a process of its own with a widget application, so that this process stays
// as small as the line-up's peak case (which starts as a copy of it) needs; its lines are passed on.
void printHomeDisplays()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--home-display")});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the live home's display case failed\n");
        return;
    }
    std::fputs(child.readAllStandardOutput().constData(), stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    if (const std::optional<QString> peakCase = bench::peakCase(argc, argv);
        peakCase && peakCase->startsWith(QLatin1String("open:"))) {
        QApplication app(argc, argv);
        return openScreenCase(*peakCase);
    }
    if (const std::optional<QString> peakCase = bench::peakCase(argc, argv);
        peakCase && peakCase->contains(u':')) {
        QCoreApplication app(argc, argv);
        return readPlaylistCase(*peakCase);
    }
    if (bench::peakCase(argc, argv)) {
        QCoreApplication app(argc, argv);
        const double base = bench::startPeak();
        const LineUp lineUp = syntheticLineUp();
        ChannelListModel model;
        model.setItems(lineUp);
        ChannelFilters filters(&model);
        filters.search().setQuery(QStringLiteral("sports"));
        (void)filters.view()->rowCount();
        bench::reportPeak(base);
        return 0;
    }
    if (argc == 2 && qstrcmp(argv[1], "--home-display") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        bench::print("live_home_display", homeDisplays(syntheticLineUp()));
        return 0;
    }
    QCoreApplication app(argc, argv);
    const LineUp lineUp = syntheticLineUp();
    bench::print("line_up_channels", static_cast<long long>(lineUp.size()));

    const ChannelPrefs none;
    bench::print("visible", bench::timeRuns(9, [&] { (void)visibleLineUp(lineUp, none).size(); }));
    qsizetype groupCount = 0;
    const bench::Timing groups = bench::timeRuns(9, [&] { groupCount = deriveGroups(lineUp).size(); });
    bench::print("groups", groups);
    bench::print("group_count", static_cast<long long>(groupCount));

    QStringList favourites;
    for (int i = 0; i < kChannels; i += 50)
        favourites << lineUp.id(i);
    const CategorySelection group = CategorySelection::ofGroup(QStringLiteral("UK | Sports 8"));
    // A category change: the channels the panel's model then holds, picked through the map by id that
    // the screen derives once per line-up (timed on its own as by_id).
    LineUpIds byId;
    bench::print("by_id", bench::timeRuns(9, [&] { byId = LineUpIds(lineUp); }));
    const auto category = [&](const CategorySelection &chosen) {
        return bench::timeRuns(9, [&] { (void)categoryChannels(byId, chosen, favourites, {}).size(); });
    };
    const bench::Timing all = category(CategorySelection::all());
    const bench::Timing inGroup = category(group);
    const bench::Timing favouritesOnly = category(CategorySelection::favorites());
    bench::print("category_all", all);
    bench::print("category_group", inGroup);
    bench::print("category_favourites", favouritesOnly);
    // What the panel does per key press: only its search layer filters again, over the category's channels.
    ChannelListModel model;
    ChannelFilters filters(&model);
    const auto panelKey = [&](const QString &query) {
        filters.search().setQuery(query);
        (void)filters.view()->rowCount();
        if (filters.view()->rowCount() > 0)
            (void)filters.sourceRow(0);
    };
    model.setItems(lineUp);
    const bench::Timing panelAll = perKey(panelKey);
    bench::print("panel_all_key", panelAll);
    model.setItems(categoryChannels(lineUp, group, favourites, {}));
    const bench::Timing panelGroup = perKey(panelKey);
    bench::print("panel_group_key", panelGroup);
    model.setItems(categoryChannels(lineUp, CategorySelection::favorites(), favourites, {}));
    const bench::Timing panelFavourites = perKey(panelKey);
    bench::print("panel_favourites_key", panelFavourites);

    // The player's channel sheet stacks the group and favourite layers under the search over one model.
    model.setItems(lineUp);
    model.setFavourites(QSet<QString>(favourites.begin(), favourites.end()));
    filters.groups().setGroup(group.group);
    const bench::Timing layeredGroup = perKey(panelKey);
    bench::print("layered_group_key", layeredGroup);
    filters.groups().setGroup(std::nullopt);
    filters.favourites().setFavouritesOnly(true);
    const bench::Timing layeredFavourites = perKey(panelKey);
    bench::print("layered_favourites_key", layeredFavourites);

    printHomeDisplays();

    const bench::Peak peak = bench::peakInOwnProcess(QStringLiteral("lineup"));
    bench::print("lineup_peak_rss_mb", peak.peakMb);
    bench::print("lineup_growth_rss_mb", peak.growthMb());
    double perChannel = 0;
    for (const int entries : {100'000, 1'000'000}) {
        const double bytes = printPlaylistCase(QStringLiteral("m3u:%1").arg(entries));
        perChannel = bytes < 0 ? 1e9 : std::max(perChannel, bytes);
        (void)printPlaylistCase(QStringLiteral("list:%1").arg(entries));
    }
    bench::print("m3u_worst_growth_bytes_per_channel", perChannel);
    double openWorst = 0;
    for (const int entries : {100'000, 1'000'000}) {
        for (const char *screen : {"home", "wizard", "guide_sheet"}) {
            const double bytes = printScreenCase(QStringLiteral("open:%1:%2").arg(QLatin1String(screen)).arg(entries));
            openWorst = bytes < 0 ? 1e9 : std::max(openWorst, bytes);
        }
        (void)printScreenCase(QStringLiteral("open:list:%1").arg(entries));
    }
    bench::print("open_worst_total_bytes_per_channel", openWorst);
    double worst = 0;
    for (const bench::Timing &t : {all, inGroup, favouritesOnly, panelAll, panelGroup, panelFavourites,
                                   layeredGroup, layeredFavourites})
        worst = std::max(worst, t.worstMs);
    bench::print("worst_case_ms", worst);
    std::printf("targets: %s\n", worst < 16 && perChannel <= 350 && openWorst <= 350 ? "met" : "missed");
    return 0;
}
