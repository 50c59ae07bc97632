// Any bytes as a catalogue reply: Xtream film, series and series-info lists, and Emby, Jellyfin and Plex
// item lists, episodes and seasons. Each gives records or one of the two failure types, nothing else, and
// every record keeps the catalogue's own invariants.

#include "data/catalogue/server_records.h"
#include "data/catalogue/xtream_catalogue.h"
#include "platform/errors.h"
#include "runs_in_parallel.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace velmora;

// Runs one reader and swallows just the two permitted failure types. An exception of another type
// leaves the fuzz entry point and ends the process, which the fuzzer reports as a crash. Each
// reader gets a call of its own, so a reply refused by one still reaches the rest.
template <typename Work>
void expectRecordsOrFailure(Work &&work)
{
    try {
        work();
    } catch (const Exception &) {
    } catch (const ProgrammingError &) {
    }
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// An empty title passes and a null one aborts, because isNull tells the two apart.
template <typename Record>
void checkRecords(const QList<Record> &records, const QString &idPrefix)
{
    for (const Record &record : records) {
        check(record.id == idPrefix + record.nativeId);
        check(!record.title.isNull());
        check(record.cast.size() <= kCastLimit);
        // Record types without an unplayedCount field drop this test at compile time. The bounds
        // are symmetric, so -2147483648 aborts although it fits in 32 bits.
        if constexpr (requires { record.unplayedCount; })
            check(!record.unplayedCount || (*record.unplayedCount >= -2147483647 && *record.unplayedCount <= 2147483647));
    }
}

// Equal neighbouring numbers are allowed: 1, 2, 2, 5 passes and 3, 2 aborts. A season with fewer
// than two episodes compares nothing.
void checkDetail(const SeriesDetail &detail)
{
    for (const auto &[season, episodes] : detail.seasons()) {
        for (qsizetype i = 1; i < episodes.size(); ++i)
            check(episodes[i - 1].number <= episodes[i].number);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString provider = QStringLiteral("p");
    const server_records::EmbyListContext emby{provider, {QStringLiteral("http://h/Items/"), {}}};
    const server_records::PlexListContext plex{provider, {QStringLiteral("http://h"), QStringLiteral("?X-Plex-Token=t")}};
    expectRecordsOrFailure([&] { checkRecords(xtream::vodItemsFromReply(body, provider), "p:vod:"); });
    expectRecordsOrFailure([&] { checkRecords(xtream::seriesItemsFromReply(body, provider), "p:series:"); });
    expectRecordsOrFailure([&] { checkDetail(xtream::seriesDetailFromReply(body)); });
    expectRecordsOrFailure([&] { checkRecords(server_records::embyFilms(body, emby), "p:vod:"); });
    expectRecordsOrFailure([&] { checkRecords(server_records::embySeries(body, emby), "p:series:"); });
    expectRecordsOrFailure([&] { checkDetail(server_records::embySeriesDetail(body)); });
    expectRecordsOrFailure([&] { checkRecords(server_records::plexFilms(body, plex), "p:vod:"); });
    expectRecordsOrFailure([&] { checkRecords(server_records::plexSeries(body, plex), "p:series:"); });
    expectRecordsOrFailure([&] { (void)server_records::plexSeasons(body); });
    expectRecordsOrFailure([&] { (void)server_records::plexEpisodes(body, 1); });
    // Between 1 and 13 bytes and never zero; a 27-byte input gives 1 + 27 % 13 = 2. The two calls
    // below need no wrapper, since checkRunsInParallel catches both failure types itself and
    // compares their messages.
    const qsizetype runBytes = 1 + qsizetype(size % 13);
    fuzz::checkRunsInParallel(runBytes, [&] { return server_records::embyFilms(body, emby); });
    fuzz::checkRunsInParallel(runBytes, [&] { return server_records::embySeries(body, emby); });
    return 0;
}
