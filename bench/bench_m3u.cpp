// Parses a playlist (the file given, or a synthetic one of 100,000 entries, about 25 MB) and prints its
// figures. Target: at most 100 ms on one core.

#include "bench_support.h"

#include "data/live/m3u_channels.h"
#include "data/live/m3u_parser.h"

#include <QString>

using namespace velmora;

namespace {

QByteArray syntheticPlaylist(int entries)
{
    static const char *const groups[] = {"UK | Entertainment", "FR: Cinéma", "Sports HD", "AR | أخبار",
                                         "DE | Nachrichten", "Kids", "USA | News", "LATINO | Deportes"};
    QByteArray text = "#EXTM3U x-tvg-url=\"http://epg.example-iptv.com/guide.xml.gz\"\r\n";
    text.reserve(qsizetype(entries) * 260);
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray group = groups[i % 8];
        text += "#EXTINF:-1 tvg-id=\"channel" + n + ".uk\" tvg-name=\"Channel " + n
            + " HD\" tvg-logo=\"http://logos.example-iptv.com/images/channels/logo" + n
            + ".png\" group-title=\"" + group + "\",Channel " + n + " HD " + (i % 5 == 0 ? "Ⓨ" : "FHD")
            + "\r\n";
        if (i % 50 == 0)
            text += "#EXTVLCOPT:http-user-agent=Mozilla/5.0\r\n";
        text += "http://line.example-iptv.com:8080/live/username123/password456/" + n + ".ts\r\n";
    }
    return text;
}

}  // namespace

int main(int argc, char **argv)
{
    QByteArray input = bench::readFileOrEmpty(argc, argv);
    if (input.isEmpty())
        input = syntheticPlaylist(100000);
    const double rssBefore = bench::startPeak();

    qsizetype entries = 0;
    const double parseMs = bench::medianMs(7, [&] { entries = M3uParser::parse(QByteArrayView(input)).size(); });
    const double channelsMs = bench::medianMs(7, [&] {
        const QList<M3uChannel> parsed = M3uParser::parse(QByteArrayView(input));
        entries = channelsFromPlaylist(parsed, QStringLiteral("source")).size();
    });
    // What the channel loader runs: the playlist straight into its compact line-up; parse_and_channels,
    // the list of Channel records made from the parsed entries, is its peer over the same bytes.
    const double lineUpMs = bench::medianMs(7, [&] {
        entries = M3uParser::lineUp(QByteArrayView(input), QStringLiteral("source")).size();
    });
    const QString text = QString::fromUtf8(input);
    const double textMs = bench::medianMs(7, [&] { entries = M3uParser::parse(text).size(); });

    bench::print("input_bytes", (long long)input.size());
    bench::print("entries", (long long)entries);
    bench::print("parse_median_ms", parseMs);
    bench::print("parse_mb_per_s", double(input.size()) / (1024.0 * 1024.0) / (parseMs / 1000.0));
    bench::print("parse_from_qstring_median_ms", textMs);
    bench::print("parse_and_channels_median_ms", channelsMs);
    bench::print("line_up_median_ms", lineUpMs);
    bench::print("rss_before_mb", rssBefore);
    bench::print("peak_rss_mb", bench::peakRssMb());
    return 0;
}
