// The live home's derivations over a 50,000-channel line-up: the groups, and the shown channels for a
// category change, and each key press through the panel's search layer over each category and the stacked
// layers of the player's channel sheet; medians and worst cases. The peak of a
// loaded line-up is taken in a process of its own.
// Target: every layer's worst key press under 16 ms on one core.

#include "bench_support.h"

#include "ui/models/channel_filters.h"
#include "ui/models/channel_list_model.h"
#include "ui/screens/live/home_derivations.h"

#include <QCoreApplication>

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
    bench::print("groups", bench::timeRuns(9, [&] { groupCount = deriveGroups(lineUp).size(); }));
    bench::print("group_count", static_cast<long long>(groupCount));

    QStringList favourites;
    for (int i = 0; i < kChannels; i += 50)
        favourites << lineUp[i].id;
    const CategorySelection group = CategorySelection::ofGroup(QStringLiteral("UK | Sports 8"));
    // A category change: the channels the panel's model then holds.
    bench::print("category_all", bench::timeRuns(9, [&] {
        (void)categoryChannels(lineUp, CategorySelection::all(), favourites, {}).size();
    }));
    bench::print("category_group", bench::timeRuns(9, [&] { (void)categoryChannels(lineUp, group, favourites, {}).size(); }));
    bench::print("category_favourites", bench::timeRuns(9, [&] {
        (void)categoryChannels(lineUp, CategorySelection::favorites(), favourites, {}).size();
    }));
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
    bench::print("panel_all_key", perKey(panelKey));
    model.setItems(categoryChannels(lineUp, group, favourites, {}));
    bench::print("panel_group_key", perKey(panelKey));
    model.setItems(categoryChannels(lineUp, CategorySelection::favorites(), favourites, {}));
    bench::print("panel_favourites_key", perKey(panelKey));

    // The player's channel sheet stacks the group and favourite layers under the search over one model.
    model.setItems(lineUp);
    model.setFavourites(QSet<QString>(favourites.begin(), favourites.end()));
    filters.groups().setGroup(group.group);
    bench::print("layered_group_key", perKey(panelKey));
    filters.groups().setGroup(std::nullopt);
    filters.favourites().setFavouritesOnly(true);
    bench::print("layered_favourites_key", perKey(panelKey));

    const bench::Peak peak = bench::peakInOwnProcess(QStringLiteral("lineup"));
    bench::print("lineup_peak_rss_mb", peak.peakMb);
    bench::print("lineup_growth_rss_mb", peak.growthMb());
    return 0;
}
