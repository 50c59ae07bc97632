// The live home's derivations over a 50,000-channel line-up: the groups, and the shown channels for a
// category and a query, one key press at a time (the plain derivation and the list's search layer).
// Target: under 16 ms per key press on one core.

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

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QList<Channel> lineUp = syntheticLineUp();
    bench::print("line_up_channels", static_cast<long long>(lineUp.size()));

    const ChannelPrefs none;
    bench::print("visible_ms", bench::medianMs(9, [&] { (void)visibleLineUp(lineUp, none).size(); }));
    qsizetype groupCount = 0;
    bench::print("groups_ms", bench::medianMs(9, [&] { groupCount = deriveGroups(lineUp).size(); }));
    bench::print("groups", static_cast<long long>(groupCount));

    QStringList favourites;
    for (int i = 0; i < kChannels; i += 50)
        favourites << lineUp[i].id;
    const QStringList keys{"s", "sp", "spo", "spor", "sport", "sports"};

    // One key press each: the whole derivation, category then query.
    double worstAll = 0, worstGroup = 0, worstFavourites = 0;
    const CategorySelection group = CategorySelection::ofGroup(QStringLiteral("UK | Sports 8"));
    for (const QString &query : keys) {
        worstAll = std::max(worstAll, bench::medianMs(5, [&] {
            (void)shownChannels(lineUp, CategorySelection::all(), favourites, {}, query).size();
        }));
        worstGroup = std::max(worstGroup, bench::medianMs(5, [&] {
            (void)shownChannels(lineUp, group, favourites, {}, query).size();
        }));
        worstFavourites = std::max(worstFavourites, bench::medianMs(5, [&] {
            (void)shownChannels(lineUp, CategorySelection::favorites(), favourites, {}, query).size();
        }));
    }
    bench::print("shown_all_per_key_ms", worstAll);
    bench::print("shown_group_per_key_ms", worstGroup);
    bench::print("shown_favourites_per_key_ms", worstFavourites);

    // What the panel does per key press: only its search layer filters again.
    ChannelListModel model;
    model.setItems(lineUp);
    ChannelFilters filters(&model);
    double worstProxy = 0;
    for (int round = 0; round < 3; ++round) {
        for (const QString &query : keys) {
            QElapsedTimer timer;
            timer.start();
            filters.search().setQuery(query);
            (void)filters.view()->rowCount();
            worstProxy = std::max(worstProxy, double(timer.nsecsElapsed()) / 1e6);
        }
        filters.search().setQuery(QString());
    }
    bench::print("panel_search_layer_per_key_ms", worstProxy);
    bench::print("peak_rss_mb", bench::peakRssMb());
    return 0;
}
