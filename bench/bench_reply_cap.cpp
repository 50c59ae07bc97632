// What a refused reply costs in memory: an endless body from a server on a thread of its own (as fast as
// loopback carries it) read by the HTTP client at a cap of 8 MB and of 64 MB, and an endless gzip body at
// 8 MB. Each case runs in a process of its own; the figure is its peak resident set over the set before
// the request; a 100 KB cap shows what any request costs first. Target: near the cap (the cap plus Qt's
// and our one chunk each, plus the body's growth slack), never a multiple of it.
//   build/bench/bench_reply_cap

#include "bench_support.h"

#include "misbehaving_server.h"
#include "task_wait.h"

#include "platform/net/http_client.h"

#include <QCoreApplication>

#include <cstdio>

using namespace velmora;

namespace {

struct Case
{
    const char *name;
    qint64 cap;
    test::MisbehavingServer::Answer answer;
};

constexpr Case kCases[] = {
    // What any request costs first (the network manager, its HTTP thread, the server's thread).
    {"endless_100kb_cap", 100'000, test::MisbehavingServer::Answer::Endless},
    {"endless_8mb_cap", 8'000'000, test::MisbehavingServer::Answer::Endless},
    {"endless_64mb_cap", 64'000'000, test::MisbehavingServer::Answer::Endless},
    {"endless_gzip_8mb_cap", 8'000'000, test::MisbehavingServer::Answer::EndlessGzip},
};

// In the child: one refused request; false when it was not refused. Qt's own guard against decompression
// bombs may refuse the gzip body before the cap does.
bool runCase(const Case &c)
{
    test::MisbehavingServer server(c.answer);
    HttpClient client({.maxBodyBytes = c.cap});
    const double base = bench::startPeak();
    auto result = test::runTask(client.get(server.url(QStringLiteral("/live.ts"))), std::chrono::seconds(60));
    const auto error = result.errorAs<HttpException>();
    if (!error || (error->failure() != HttpFailure::TooLarge && error->failure() != HttpFailure::Decompression)) {
        std::fprintf(stderr, "%s: %s\n", c.name, qPrintable(result.message()));
        return false;
    }
    bench::reportPeak(base);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const std::optional<QString> name = bench::peakCase(argc, argv)) {
        for (const Case &c : kCases) {
            if (*name == QLatin1String(c.name))
                return runCase(c) ? 0 : 1;
        }
        return 2;
    }
    for (const Case &c : kCases) {
        const bench::Peak peak = bench::peakInOwnProcess(QString::fromLatin1(c.name));
        const QByteArray prefix(c.name);
        bench::print((prefix + "_cap_mb").constData(), double(c.cap) / 1e6);
        bench::print((prefix + "_peak_rss_growth_mb").constData(), peak.growthMb());
    }
    return 0;
}
