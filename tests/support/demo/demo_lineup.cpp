/*
 * Builds two line-ups from the same groups and station seeds: a small one that uses each seed once
 * and a large one that repeats them under country names. Each is built on first use and then
 * shared unchanged. Lookups calculate a position instead of searching, so stream ids must rise by
 * one from the first channel and category ids must count up from 1 in list order.
 */
#include "demo_lineup.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace velmora::demo {

namespace {

// The category is a 1-based position in the group list; only the small line-up uses it.
struct Seed
{
    const char *name;
    int category;
    bool logo;
    int archiveDays;
};

// The last is longer than the live home's sidebar, as groups of real panels can be.
const std::array<const char *, 8> kGroups = {
    "News", "Sports", "Movies", "Kids", "Documentary", "Music", "Entertainment",
    "Regional & Local Community Television from Every Corner of the Country"};

// Made-up stations that read like real ones.
const std::array<Seed, 40> kSeeds = {{
    {"Northwind News", 1, true, 7},
    {"Capital 24", 1, true, 3},
    {"Meridian World Report", 1, true, 0},
    {"Harbour Business Channel", 1, false, 0},
    {"Atlas Sports 1 HD", 2, true, 2},
    {"Atlas Sports 2 HD", 2, true, 0},
    {"Summit Football", 2, true, 0},
    {"Ridgeway Motorsport & Extreme Sports Live — Qualifying, Races and Highlights", 2, true, 0},
    {"Tennis Court TV", 2, false, 0},
    {"Cinema Classics", 3, true, 0},
    {"Blue Lantern Movies", 3, true, 5},
    {"Midnight Thriller", 3, true, 0},
    {"Reel Comedy", 3, false, 0},
    {"Festival Film Channel", 3, true, 0},
    {"Kids Planet", 4, true, 0},
    {"Little Explorers", 4, true, 0},
    {"Cartoon Cove", 4, true, 0},
    {"Junior Science Lab", 4, false, 0},
    {"Wild Earth", 5, true, 0},
    {"History Vault", 5, true, 1},
    {"Deep Ocean", 5, true, 0},
    {"Starlight Space & Astronomy Documentaries from Around the World", 5, false, 0},
    {"Rhythm FM TV", 6, true, 0},
    {"Classic Hits Video", 6, true, 0},
    {"Jazz Lounge", 6, false, 0},
    {"Club Beats", 6, true, 0},
    {"Velvet One", 7, true, 0},
    {"Velvet Two", 7, true, 0},
    {"Sunday Drama", 7, true, 0},
    {"Quiz Time", 7, false, 0},
    {"Home & Garden Makeover", 7, true, 0},
    {"Chef's Table TV", 7, true, 0},
    {"Laughter Lane", 7, true, 0},
    {"Riverside Community Television — Council Meetings, Local Events and Weather", 8, true, 0},
    {"Valley Local", 8, true, 0},
    {"Coastline TV", 8, false, 0},
    {"Highland Gaelic", 8, true, 0},
    {"Metro Traffic Cam", 8, false, 0},
    {"Lakeside Weather", 8, true, 0},
    {"Old Town Radio Vision", 8, true, 0},
}};

// Keeps ASCII letters and digits only, in lower case: "Chef's Table TV" becomes
// "chefstabletv.demo". Names that differ just in spaces, punctuation or accented letters would get
// the same id.
QString epgIdFor(const QString &name)
{
    QString id;
    for (const QChar c : name.toLower())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            id += c;
    // The whole name: long names that share a beginning are still different channels.
    return id + QStringLiteral(".demo");
}

// Stream ids run from 101 to 140, in seed order.
DemoLineup makeSmall()
{
    DemoLineup lineup;
    for (int i = 0; i < int(kGroups.size()); ++i)
        lineup.categories.append({i + 1, QString::fromLatin1(kGroups[std::size_t(i)])});
    int streamId = 101;
    for (const Seed &seed : kSeeds) {
        const QString name = QString::fromUtf8(seed.name);
        lineup.channels.append({streamId++, name, seed.category, seed.logo, seed.archiveDays, epgIdFor(name)});
    }
    return lineup;
}

// Twenty-five countries with the first five groups each make 125 categories, so each category
// holds 400 channels.
DemoLineup makeLarge()
{
    const QStringList countries = {"UK", "DE", "FR", "ES", "IT", "NL", "PL", "PT", "SE", "US",
                                   "CA", "BR", "AR", "TR", "GR", "IE", "DK", "NO", "FI", "AT",
                                   "CH", "BE", "CZ", "RO", "HU"};
    constexpr int kChannels = 50'000;
    constexpr int kGuided = 500;
    DemoLineup lineup;
    for (const QString &country : countries)
        for (int g = 0; g < 5; ++g)
            lineup.categories.append({int(lineup.categories.size()) + 1,
                                      country + QStringLiteral(" | ") + QString::fromLatin1(kGroups[std::size_t(g)])});
    const qsizetype perCategory = kChannels / lineup.categories.size();
    lineup.channels.reserve(kChannels);
    for (int i = 0; i < kChannels; ++i) {
        // Seeds repeat every 40 channels, and the number at the end of the name counts the rounds:
        // channel 0 is "UK Northwind News 1" and channel 40 is "UK Northwind News 2". This keeps
        // names, and the guide ids made from them, distinct.
        const Seed &seed = kSeeds[std::size_t(i) % kSeeds.size()];
        // The upper limit matters only if the channel count stops dividing evenly by the
        // categories; the leftover channels would then join the last category.
        const DemoCategory &category = lineup.categories[std::min<qsizetype>(i / perCategory,
                                                                           lineup.categories.size() - 1)];
        const QString name = category.name.left(2) + u' ' + QString::fromUtf8(seed.name) + u' '
            + QString::number(i / int(kSeeds.size()) + 1);
        // Catch-up is limited to the channels that have a guide. Every third channel loses its
        // logo, whatever its seed says.
        lineup.channels.append({100'001 + i, name, category.id, seed.logo && i % 3 != 0,
                                i < kGuided ? seed.archiveDays : 0,
                                i < kGuided ? epgIdFor(name) : QString()});
    }
    return lineup;
}

}  // namespace

// Returns null for an unknown id. In the small line-up, 103 minus the first id 101 gives index 2.
// The pointer leads into the list itself, so it is valid only while the line-up exists and its
// channels stay unchanged.
const DemoChannel *DemoLineup::channel(int streamId) const
{
    // Stream ids are dense and ordered in both line-ups.
    if (channels.isEmpty())
        return nullptr;
    const qsizetype index = streamId - channels.first().streamId;
    if (index < 0 || index >= channels.size())
        return nullptr;
    return &channels[index];
}

// An id outside the list gives an empty name.
QString DemoLineup::categoryName(int categoryId) const
{
    return categoryId >= 1 && categoryId <= categories.size() ? categories[categoryId - 1].name : QString();
}

const DemoLineup &smallLineup()
{
    static const DemoLineup lineup = makeSmall();
    return lineup;
}

// The 50,000 channels are created on the first call, so a run that never asks for them doesn't pay
// for them.
const DemoLineup &largeLineup()
{
    static const DemoLineup lineup = makeLarge();
    return lineup;
}

}  // namespace velmora::demo
