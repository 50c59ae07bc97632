// XMLTV parse-and-index speed and memory.
//   bench_xmltv [feed.xml | feed.xml.gz] [--size MB] [--runs N]
// Without a file it generates a feed of the given size (100 MB by default): 2,000 channels, 7 days,
// titles and descriptions of realistic length, some non-ASCII text. Prints "name: value" lines.

#include "data/guide/xmltv_parser.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <expat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

using namespace velmora;

namespace {

double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Resets the peak resident set so the figure covers only what follows.
void resetPeakRss()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

QByteArray readFeed(const QString &path)
{
    if (path.endsWith(QStringLiteral(".gz"))) {
        QProcess gunzip;
        gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
        if (!gunzip.waitForFinished(-1) || gunzip.exitCode() != 0) {
            std::fprintf(stderr, "cannot decompress %s\n", qPrintable(path));
            std::exit(2);
        }
        return gunzip.readAllStandardOutput();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(2);
    }
    return file.readAll();
}

const char *const kWords[] = {
    "the", "news", "night", "world", "live", "weather", "football", "match", "report", "story", "city", "family",
    "kitchen", "history", "science", "journey", "island", "music", "festival", "interview", "drama", "season",
    "episode", "final", "morning", "evening", "special", "nature", "wild", "ocean", "mountain", "secret",
    "Nachrichten", "Größe", "Wetter", "café", "déjà", "Новости", "погода", "фильм", "ニュース", "天気", "España",
};
constexpr int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));
constexpr int kDurations[] = {15, 30, 30, 45, 60, 60, 60, 90, 120};

void appendWords(QByteArray &out, std::mt19937 &random, qsizetype length)
{
    const qsizetype end = out.size() + length;
    bool first = true;
    while (out.size() < end) {
        if (!first)
            out += ' ';
        first = false;
        out += kWords[random() % kWordCount];
    }
}

void appendTime(QByteArray &out, qint64 epochSeconds)
{
    const auto t = std::time_t(epochSeconds + 3600);  // written in +0100
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d +0100", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    out += buffer;
}

QByteArray generateFeed(qsizetype targetBytes)
{
    constexpr int channels = 2000;
    constexpr qint64 begin = 1'741'132'800;  // 2025-03-05 00:00 UTC
    constexpr qint64 span = 7 * 86400;
    std::mt19937 random(42);

    // Programmes per channel from the durations, then descriptions sized to reach the target.
    std::vector<std::vector<int>> durations(channels);
    qsizetype programmes = 0;
    for (auto &list : durations) {
        for (qint64 t = 0; t < span;) {
            const int minutes = kDurations[random() % std::size(kDurations)];
            list.push_back(minutes);
            t += minutes * 60;
        }
        programmes += qsizetype(list.size());
    }
    constexpr qsizetype markupPerProgramme = 275;
    const qsizetype descAverage = std::max<qsizetype>(0, (targetBytes - channels * 120) / programmes - markupPerProgramme);

    QByteArray out;
    out.reserve(targetBytes + targetBytes / 8 + (1 << 20));
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
           "<tv generator-info-name=\"bench\">\n";
    for (int c = 0; c < channels; ++c) {
        out += "  <channel id=\"ch" + QByteArray::number(c) + ".example.tv\"><display-name>Channel " + QByteArray::number(c)
            + "</display-name><icon src=\"http://example.tv/" + QByteArray::number(c) + ".png\"/></channel>\n";
    }
    for (int c = 0; c < channels; ++c) {
        const QByteArray id = "ch" + QByteArray::number(c) + ".example.tv";
        qint64 t = begin;
        for (const int minutes : durations[std::size_t(c)]) {
            out += "  <programme start=\"";
            appendTime(out, t);
            out += "\" stop=\"";
            t += minutes * 60;
            appendTime(out, t);
            out += "\" channel=\"" + id + "\">\n    <title lang=\"en\">";
            appendWords(out, random, 10 + random() % 30);
            out += "</title>\n    <desc lang=\"en\">";
            appendWords(out, random, descAverage / 2 + random() % (descAverage + 1));
            out += "</desc>\n    <category lang=\"en\">News &amp; Weather</category>\n";
            if (random() % 10 < 3)
                out += "    <rating system=\"MPAA\"><value>PG-13</value></rating>\n";
            out += "  </programme>\n";
        }
    }
    out += "</tv>\n";
    return out;
}

bool bareExpatPass(const QByteArray &feed)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    bool ok = true;
    constexpr qsizetype chunk = qsizetype(1) << 16;  // as the parser feeds it
    for (qsizetype pos = 0; ok && pos < feed.size();) {
        const qsizetype n = std::min(chunk, feed.size() - pos);
        ok = XML_Parse(parser, feed.constData() + pos, int(n), pos + n == feed.size()) == XML_STATUS_OK;
        pos += n;
    }
    XML_ParserFree(parser);
    return ok;
}

// Feeds built to make a reader rescan: one token of `bytes`, an attribute, a comment or a title's text.
QByteArray hostileFeed(const char *kind, qsizetype bytes)
{
    const QByteArray filler(bytes, 'x');
    const QByteArray programme = "<programme channel=\"c\" start=\"20250305000000\" stop=\"20250305010000\">";
    if (std::strcmp(kind, "attribute") == 0)
        return "<tv>" + programme.chopped(1) + " note=\"" + filler + "\"><title>T</title></programme></tv>";
    if (std::strcmp(kind, "comment") == 0)
        return "<tv><!--" + filler + "-->" + programme + "<title>T</title></programme></tv>";
    return "<tv>" + programme + "<title>" + filler + "</title></programme></tv>";
}

// The feed with what grabbers leave in guides near its end, where they cost the most: an "&" that starts no
// entity and an ESC byte.
QByteArray withStrayCharacters(QByteArray feed)
{
    const qsizetype amp = feed.lastIndexOf("News &amp; Weather");
    if (amp >= 0)
        feed.replace(amp, 18, "News & Weather");
    const qsizetype desc = feed.lastIndexOf("<desc lang=\"en\">");
    if (desc >= 0)
        feed.insert(desc + 16, '\x1b');
    return feed;
}

// Milliseconds to read feed, or -1 when it fails.
double readMs(const QByteArray &feed, bool reparseDeferral)
{
    QElapsedTimer timer;
    timer.start();
    try {
        const EpgIndex index = reparseDeferral ? readXmltv(feed) : readXmltvWithoutReparseDeferral(feed);
        if (index.programmeCount() != 1)
            return -1;
    } catch (...) {
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void print(const char *name, double value)
{
    std::printf("%s: %.2f\n", name, value);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString path;
    qsizetype sizeMb = 100;
    int runs = 5;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--size" && i + 1 < args.size())
            sizeMb = args[++i].toLongLong();
        else if (args[i] == u"--runs" && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else
            path = args[i];
    }

    const QByteArray feed = path.isEmpty() ? generateFeed(sizeMb * 1024 * 1024) : readFeed(path);
    const double feedMb = double(feed.size()) / (1024.0 * 1024.0);
    const double rssBeforeMb = statusMb("VmRSS:");

    // Memory: one parse with the peak reset just before it.
    resetPeakRss();
    EpgIndex index = parseXmltv(feed);
    const double peakMb = statusMb("VmHWM:");
    const double indexMb = double(index.memoryBytes()) / (1024.0 * 1024.0);

    // Speed: parse and bare pass alternate so both see the same machine; the previous index is dropped
    // outside the timed part.
    std::vector<double> parseTimes;
    std::vector<double> bareTimes;
    bool wellFormed = true;
    for (int i = 0; i < runs; ++i) {
        index = EpgIndex();
        QElapsedTimer timer;
        timer.start();
        index = parseXmltv(feed);
        parseTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        wellFormed = bareExpatPass(feed) && wellFormed;
        bareTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double parseMs = median(parseTimes);
    const double bareMs = median(bareTimes);

    // The same feed with two stray characters near its end: read once as it stands, then mended.
    const QByteArray stray = withStrayCharacters(feed);
    std::vector<double> strayTimes;
    qsizetype strayProgrammes = 0;
    resetPeakRss();
    const double strayRssBeforeMb = statusMb("VmRSS:");
    double strayPeakMb = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const EpgIndex strayIndex = parseXmltv(stray);
        strayTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        strayProgrammes = strayIndex.programmeCount();
        if (i == 0)
            strayPeakMb = statusMb("VmHWM:");
    }
    const double strayMs = median(strayTimes);

    std::printf("input bytes: %lld\n", static_cast<long long>(feed.size()));
    std::printf("programmes: %lld\n", static_cast<long long>(index.programmeCount()));
    std::printf("channels: %lld\n", static_cast<long long>(index.byChannel().size()));
    std::printf("well-formed: %s\n", wellFormed ? "yes" : "no");
    std::printf("runs: %d\n", runs);
    print("parse and index ms (median)", parseMs);
    print("parse and index MB/s", feedMb / (parseMs / 1000.0));
    print("bare expat pass ms (median)", bareMs);
    print("bare expat pass MB/s", feedMb / (bareMs / 1000.0));
    print("speed ratio to bare expat", bareMs / parseMs);
    std::printf("programmes with stray characters: %lld\n", static_cast<long long>(strayProgrammes));
    print("parse and index with stray characters ms (median)", strayMs);
    print("stray characters time ratio to well-formed", strayMs / parseMs);
    // Both feeds are resident here; the mending reads the stray one a slice at a time, never copied whole.
    print("peak rss over rss before, with stray characters MB", strayPeakMb - strayRssBeforeMb);
    print("feed MB", feedMb);
    print("index size MB (estimate)", indexMb);
    print("index to feed ratio", indexMb / feedMb);
    print("rss before parse MB (feed included)", rssBeforeMb);
    print("peak rss during parse MB", peakMb);
    // The process's own floor (libraries, heap) is what was resident besides the feed before the parse.
    print("peak rss over process floor MB", peakMb - (rssBeforeMb - feedMb));
    print("peak rss target MB (feed + 2x index)", feedMb + 2 * indexMb);

    // One huge token, read with expat's reparse deferral and without it (the slices then follow the token).
    for (const char *kind : {"attribute", "comment", "text"}) {
        // Four times the size at four times the time is linear; the bigger one only for the attribute.
        for (const qsizetype mb : {qsizetype(50), qsizetype(200)}) {
            if (mb > 50 && std::strcmp(kind, "attribute") != 0)
                continue;
            const QByteArray hostile = hostileFeed(kind, mb << 20);
            for (const bool deferral : {true, false}) {
                const QByteArray name = QByteArray::number(mb) + " MB " + kind + (deferral ? ", reparse deferral" : ", sliced") + " ms";
                print(name.constData(), readMs(hostile, deferral));
            }
        }
    }
    return 0;
}
