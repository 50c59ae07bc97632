// Turns a get_live_streams reply (the file given, or a synthetic one of 50,000 streams, about 15 MB) and a
// category list into channels and prints its figures. Target: at most 150 ms, peak memory under 4x the JSON.
// A second file argument is taken as the get_live_categories reply.

#include "bench_support.h"

#include "data/live/xtream_credentials.h"
#include "data/live/xtream_live_lists.h"

#include <QFile>
#include <QJsonDocument>

using namespace velmora;

namespace {

constexpr int kCategories = 400;

QByteArray syntheticCategories()
{
    QByteArray json = "[";
    for (int i = 1; i <= kCategories; ++i) {
        if (i > 1)
            json += ',';
        json += R"({"category_id":")" + QByteArray::number(i) + R"(","category_name":"UK | Category )"
            + QByteArray::number(i) + R"(","parent_id":0})";
    }
    return json + "]";
}

// Shaped like real panels' replies: PHP's escaped slashes, ids as texts, a few nulls and odd types.
QByteArray syntheticStreams(int streams)
{
    QByteArray json;
    json.reserve(qsizetype(streams) * 320);
    json += '[';
    for (int i = 0; i < streams; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        const QByteArray id = QByteArray::number(100000 + i);
        if (i > 0)
            json += ',';
        json += R"({"num":)" + n + R"(,"name":"UK: Channel )" + n + (i % 7 == 0 ? R"( \u00e9t\u00e9 FHD")" : R"( HD")")
            + R"(,"stream_type":"live","stream_id":)" + id
            + R"(,"stream_icon":"http:\/\/logos.example-iptv.com\/images\/channels\/)" + id
            + R"(.png","epg_channel_id":)" + (i % 10 == 0 ? QByteArray("null") : "\"channel" + n + ".uk\"")
            + R"(,"added":"1609459200","is_adult":"0","category_id":")" + QByteArray::number(i % kCategories + 1)
            + R"(","category_ids":[)" + QByteArray::number(i % kCategories + 1)
            + R"(],"custom_sid":"","tv_archive":)" + (i % 3 == 0 ? "1" : "0")
            + R"(,"direct_source":"","tv_archive_duration":)" + (i % 3 == 0 ? "7" : "0") + "}";
    }
    json += ']';
    return json;
}

}  // namespace

int main(int argc, char **argv)
{
    const double rssBefore = bench::startPeak();
    QByteArray streams = bench::readFileOrEmpty(argc, argv);
    if (streams.isEmpty())
        streams = syntheticStreams(50000);
    QByteArray categories;
    if (argc > 2) {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (file.open(QIODevice::ReadOnly))
            categories = file.readAll();
    }
    if (categories.isEmpty())
        categories = syntheticCategories();
    const XtreamCredentials credentials(QStringLiteral("http://line.example-iptv.com:8080/"),
                                        QStringLiteral("username123"), QStringLiteral("password456"));

    // The first run is alone and takes the reply over as the channel loader does, so that the peak it leaves
    // is the reply plus one conversion.
    qsizetype entries = 0;
    {
        const auto names = xtream::categoryNamesFromReply(categories);
        entries = xtream::liveChannelsFromReply(std::move(streams), names, QStringLiteral("source"), credentials)
                      .size();
    }
    const double peakAfterOne = bench::peakRssMb();
    streams = argc > 1 ? bench::readFileOrEmpty(argc, argv) : syntheticStreams(50000);
    // Padded once here, the timed runs read the shared body without copying it.
    streams.reserve(streams.size() + 64);

    const double medianMs = bench::medianMs(7, [&] {
        const auto names = xtream::categoryNamesFromReply(categories);
        entries = xtream::liveChannelsFromReply(streams, names, QStringLiteral("source"), credentials).size();
    });
    const double qjsonMs = bench::medianMs(5, [&] { (void)QJsonDocument::fromJson(streams); });

    const double jsonMb = double(streams.size() + categories.size()) / (1024.0 * 1024.0);
    bench::print("input_bytes", (long long)(streams.size() + categories.size()));
    bench::print("entries", (long long)entries);
    bench::print("median_ms", medianMs);
    bench::print("mb_per_s", jsonMb / (medianMs / 1000.0));
    bench::print("qjsondocument_parse_only_median_ms", qjsonMs);
    bench::print("rss_without_json_mb", rssBefore);
    bench::print("peak_rss_mb", peakAfterOne);
    // The reply itself, the parser's work and the channels, against the size of the reply.
    bench::print("peak_over_json_ratio", (peakAfterOne - rssBefore) / jsonMb);
    return 0;
}
