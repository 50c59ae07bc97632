// The live home's derivations over a 50,000-channel line-up: the groups, and the shown channels for a
// category change, and each key press through the panel's search layer over each category and the stacked
// layers of the player's channel sheet; medians and worst cases. The peak of a
// loaded line-up is taken in a process of its own.
// Target: every layer's worst key press under 16 ms on one core; worst_case_ms is the worst of every case
// above but by_id (the map the screen derives once per line-up), the targets line says whether it is met.

#include "bench_support.h"

#include "ui/models/channel_filters.h"
#include "ui/models/channel_list_model.h"
#include "ui/screens/live/home_derivations.h"

#include <QCoreApplication>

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

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (bench::peakCase(argc, argv)) {
        const double base = bench::currentRssMb();
        const QList<Channel> lineUp = syntheticLineUp();
        ChannelListModel model;
        model.setItems(lineUp);
        ChannelFilters filters(&model);
        filters.search().setQuery(QStringLiteral("sports"));
        (void)filters.view()->rowCount();
        bench::reportPeak(base);
        return 0;
    }
    const QList<Channel> lineUp = syntheticLineUp();
    bench::print("line_up_channels", static_cast<long long>(lineUp.size()));

    const ChannelPrefs none;
    bench::print("visible", bench::timeRuns(9, [&] { (void)visibleLineUp(lineUp, none).size(); }));
    qsizetype groupCount = 0;
    const bench::Timing groups = bench::timeRuns(9, [&] { groupCount = deriveGroups(lineUp).size(); });
    bench::print("groups", groups);
    bench::print("group_count", static_cast<long long>(groupCount));

    QStringList favourites;
    for (int i = 0; i < kChannels; i += 50)
        favourites << lineUp[i].id;
    const CategorySelection group = CategorySelection::ofGroup(QStringLiteral("UK | Sports 8"));
    // A category change: the channels the panel's model then holds, picked through the map by id that
    // the screen derives once per line-up (timed on its own as by_id).
    QHash<QString, const Channel *> byId;
    bench::print("by_id", bench::timeRuns(9, [&] { byId = channelsById(lineUp); }));
    const auto category = [&](const CategorySelection &chosen) {
        return bench::timeRuns(9, [&] { (void)categoryChannels(lineUp, byId, chosen, favourites, {}).size(); });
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

    const bench::Peak peak = bench::peakInOwnProcess(QStringLiteral("lineup"));
    bench::print("lineup_peak_rss_mb", peak.peakMb);
    bench::print("lineup_growth_rss_mb", peak.growthMb());
    double worst = 0;
    for (const bench::Timing &t : {groups, all, inGroup, favouritesOnly, panelAll, panelGroup, panelFavourites,
                                   layeredGroup, layeredFavourites})
        worst = std::max(worst, t.worstMs);
    bench::print("worst_case_ms", worst);
    std::printf("targets: %s\n", worst < 16 ? "met" : "missed");
    return 0;
}
