// Times what one key press costs on the search page and in the command palette, over a large household:
// a line-up of 50,000 channels, an Xtream source of 100,000 films and 450,000 series, and 20,000 films of
// the media servers. The search page's query (run 80 ms after typing stops) must stay under 50 ms; the
// palette's title match, which runs on every key press, under 16 ms. Titles are lower-cased once per list,
// when the list arrives: that cost is printed apart.

#include "bench_support.h"

#include "ui/screens/palette/palette_actions.h"
#include "ui/screens/search/search_hits.h"

#include <QRandomGenerator>

using namespace velmora;

namespace {

const QStringList kWords{"news", "sport", "the", "dark", "knight", "city", "ocean", "night", "drama", "kids",
                         "music", "world", "live", "cinema", "planet", "story", "river", "summer", "winter", "house"};

QString title(QRandomGenerator &random, int n)
{
    QString text;
    for (int w = 0; w < 3; ++w)
        text += kWords.at(int(random.bounded(kWords.size()))) + QLatin1Char(' ');
    text[0] = text[0].toUpper();
    return text + QString::number(n);
}

struct Household
{
    QList<Channel> channels;
    QList<VodItem> films;
    QList<SeriesItem> series;
    MovieEntries libraryFilms;
    SeriesEntries librarySeries;
    IptvProviderPtr panel;
};

Household household()
{
    QRandomGenerator random(42);
    Household h;
    auto panel = std::make_shared<IptvProvider>();
    panel->id = QStringLiteral("panel");
    panel->kind = ProviderKind::xtream;
    h.panel = panel;
    auto server = std::make_shared<IptvProvider>();
    server->id = QStringLiteral("emby");
    server->kind = ProviderKind::emby;
    for (int i = 0; i < 50'000; ++i) {
        Channel c;
        c.id = QStringLiteral("panel:%1").arg(i);
        c.name = title(random, i);
        c.group = kWords.at(i % kWords.size()).toUpper() + QStringLiteral(" | HD");
        h.channels.append(c);
    }
    for (int i = 0; i < 100'000; ++i) {
        VodItem f;
        f.title = title(random, i);
        f.year = QStringLiteral("2021");
        h.films.append(f);
    }
    for (int i = 0; i < 450'000; ++i) {
        SeriesItem s;
        s.title = title(random, i);
        h.series.append(s);
    }
    for (int i = 0; i < 20'000; ++i) {
        VodItem f;
        f.title = title(random, i);
        f.ageRating = i % 3 ? QStringLiteral("PG-13") : QStringLiteral("R");
        h.libraryFilms.append({f, server});
        SeriesItem s;
        s.title = title(random, i);
        h.librarySeries.append({s, server});
    }
    std::sort(h.libraryFilms.begin(), h.libraryFilms.end(),
              [](const MovieEntry &a, const MovieEntry &b) { return a.item.title.toLower() < b.item.title.toLower(); });
    return h;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Household h = household();
    const RatingCap cap(QStringLiteral("PG-13"));

    SearchCorpus corpus;
    const double keying = bench::medianMs(3, [&] {
        SearchCorpus fresh;
        fresh.setChannels(h.channels);
        fresh.setOwnCatalogue(h.panel, h.films, h.series);
        fresh.setLibrary(h.libraryFilms, h.librarySeries);
        corpus = fresh;
    });
    bench::print("search_lists_keyed_ms", keying);

    // A common word (every kind fills up quickly), two words, a rare text that walks every list to the end.
    std::vector<bench::Timing> queries;
    for (const char *typed : {"news", "dark knight", "river 4999", "zzz no such title"}) {
        const SearchQuery query = SearchQuery::from(QString::fromLatin1(typed));
        queries.push_back(bench::timeRuns(15, [&] { (void)corpus.collect(query, cap); }));
    }
    bench::print("search_query_common", queries[0]);
    bench::print("search_query_two_words", queries[1]);
    bench::print("search_query_rare", queries[2]);
    bench::print("search_query_no_match", queries[3]);
    bench::print("search_query", bench::combined(queries));

    const TitleIndex<MovieEntry> films = indexTitles(h.libraryFilms);
    const TitleIndex<SeriesEntry> series = indexTitles(h.librarySeries);
    // Typing a title that is not there, one key at a time: every press walks both lists.
    std::vector<bench::Timing> presses;
    const QString typing = QStringLiteral("the ocean zzz");
    for (qsizetype n = 2; n <= typing.size(); ++n) {
        const QString query = paletteQuery(typing.left(n));
        presses.push_back(bench::timeRuns(15, [&] {
            (void)filterActions(baseActions(), query);
            (void)matchTitles(films, query, cap);
            (void)matchTitles(series, query, cap);
        }));
    }
    bench::print("palette_key_press", bench::combined(presses));
    return 0;
}
