#pragma once

// Small helpers shared by the benchmark programs: timing (medians and worst cases), peak memory measured
// in a process of its own, and the "name: value" output.
//
// Peaks are this process's own high-water mark (VmHWM), which startPeak() resets to the present resident
// set before the work; getrusage would not do: its peak survives fork and exec, so a child started by a
// big parent reports the parent's. A peak taken after other work still reads that work's heap where it is
// kept, so peakInOwnProcess starts this program again with "--peak <case>"; there main() asks peakCase(),
// calls startPeak(), runs only that case and calls reportPeak(), which prints the lines the parent reads.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace velmora::bench {

// A "VmHWM:"-style line of /proc/self/status, in megabytes; -1 when it cannot be read.
inline double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return double(line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong()) / 1024.0;
    }
    return -1;
}

// This process's peak resident set since it started or since startPeak().
inline double peakRssMb()
{
    return statusMb("VmHWM:");
}

// Current resident set, for the growth over the state before the work.
inline double currentRssMb()
{
    return statusMb("VmRSS:");
}

// Resets the peak to the present resident set and returns that, the base of the work that follows.
inline double startPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        std::fprintf(stderr, "cannot reset the peak resident set\n");
    clear.close();
    return currentRssMb();
}

inline QByteArray readFileOrEmpty(int argc, char **argv)
{
    if (argc < 2)
        return {};
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        std::exit(2);
    }
    return file.readAll();
}

struct Timing
{
    double medianMs = 0;
    double worstMs = 0;
};

// Runs work the given number of times; the median and the slowest run.
template <typename Work>
Timing timeRuns(int runs, Work &&work)
{
    std::vector<double> times;
    times.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// The worst of several timings stays the worst; the median of the medians stands for the whole set.
inline Timing combined(const std::vector<Timing> &parts)
{
    Timing out;
    std::vector<double> medians;
    for (const Timing &t : parts) {
        medians.push_back(t.medianMs);
        out.worstMs = std::max(out.worstMs, t.worstMs);
    }
    std::sort(medians.begin(), medians.end());
    out.medianMs = medians.empty() ? 0 : medians[medians.size() / 2];
    return out;
}

template <typename Work>
double medianMs(int runs, Work &&work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

inline void print(const char *name, double value)
{
    std::printf("%s: %.2f\n", name, value);
}

inline void print(const char *name, long long value)
{
    std::printf("%s: %lld\n", name, value);
}

// "<name>_median_ms" and "<name>_worst_ms".
inline void print(const char *name, const Timing &timing)
{
    std::printf("%s_median_ms: %.2f\n%s_worst_ms: %.2f\n", name, timing.medianMs, name, timing.worstMs);
}

// The case to run when this process was started by peakInOwnProcess, else none.
inline std::optional<QString> peakCase(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--peak") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return std::nullopt;
}

// In the child: the resident set before the case's work (baseMb) and its peak.
inline void reportPeak(double baseMb)
{
    std::printf("base_rss_mb: %.2f\npeak_rss_mb: %.2f\n", baseMb, peakRssMb());
    std::fflush(stdout);
}

struct Peak
{
    double baseMb = -1;  // before the case's work
    double peakMb = -1;  // the process's peak
    [[nodiscard]] double growthMb() const { return peakMb - baseMb; }
};

// Runs one case of this program in a fresh process (same arguments, then "--peak <case>"); -1s when
// the child fails.
inline Peak peakInOwnProcess(const QString &caseName)
{
    QStringList args = QCoreApplication::arguments().mid(1);
    args << QStringLiteral("--peak") << caseName;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    Peak peak;
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "peak case %s failed\n", qPrintable(caseName));
        return peak;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(':');
        if (parts.size() != 2)
            continue;
        if (parts[0] == "base_rss_mb")
            peak.baseMb = parts[1].trimmed().toDouble();
        else if (parts[0] == "peak_rss_mb")
            peak.peakMb = parts[1].trimmed().toDouble();
    }
    return peak;
}

}  // namespace velmora::bench
