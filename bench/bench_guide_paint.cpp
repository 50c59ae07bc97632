// The programme guide's grid with 2,000 channels x 30 hours, painted offscreen at 1920 x 1080: the time of
// one frame at a scroll position, of frames while scrolling sideways, and of one search key press
// (filtering by a word over the now and next titles, then handing the rows to the grid and painting);
// medians and worst cases. The peak of loading and showing the guide is taken in a process of its own.
// Targets: a frame under 8 ms (the worst frame at rest and the median frame while scrolling), a key press
// under 16 ms (the worst). Run with QT_QPA_PLATFORM=offscreen.

#include "bench_support.h"
#include "data/guide/xmltv_parser.h"
#include "ui/screens/guide/epg_grid_view.h"
#include "ui/screens/guide/guide_filters.h"
#include "ui/screens/guide/guide_layout.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <cstdio>

using namespace velmora;

namespace {

constexpr int kChannels = 2000;
constexpr int kHours = 30;

const char *const kTitles[] = {"Morning Briefing", "World Today", "Match Day Live", "The Long Road Home",
                               "Evening Headlines", "Cooking with Ana", "Nature's Giants", "Late Edition"};

QByteArray xmltvTime(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000";
}

QByteArray guideFeed(const QDateTime &gridStart, qsizetype &programmes)
{
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    programmes = 0;
    for (int c = 0; c < kChannels; ++c) {
        const QByteArray id = "ch" + QByteArray::number(c);
        // Lengths of 20 to 90 minutes, different per channel, so blocks do not line up.
        QDateTime t = gridStart.addSecs(-3600);
        int i = c;
        while (t < gridStart.addSecs(qint64(kHours) * 3600)) {
            const QDateTime stop = t.addSecs(60 * (20 + (i * 37) % 71));
            feed += "<programme start=\"" + xmltvTime(t) + "\" stop=\"" + xmltvTime(stop) + "\" channel=\"" + id
                + "\"><title>" + kTitles[i % 8] + " " + QByteArray::number(i % 97) + "</title></programme>\n";
            t = stop;
            ++i;
            ++programmes;
        }
    }
    return feed + "</tv>\n";
}

struct Guide
{
    QDateTime now = QDateTime::currentDateTime();
    QDateTime gridStart = guide::gridStartFor(now);
    qsizetype programmes = 0;
    EpgIndex index;
    QList<Channel> channels;
};

void loadGuide(Guide &g)
{
    g.index = parseXmltv(guideFeed(g.gridStart, g.programmes));
    for (int c = 0; c < kChannels; ++c) {
        Channel ch;
        ch.id = QStringLiteral("src:%1").arg(c);
        ch.name = QStringLiteral("Channel %1 %2").arg(c).arg(c % 3 ? QStringLiteral("HD") : QStringLiteral("News"));
        ch.group = c % 5 ? QStringLiteral("Entertainment") : QStringLiteral("News");
        ch.epgChannelId = QStringLiteral("ch%1").arg(c);
        ch.streamId = c;
        ch.catchup = c % 2 == 0;
        g.channels.append(ch);
    }
}

void showGuide(EpgGridView &grid, const Guide &g)
{
    grid.setAttribute(Qt::WA_DontShowOnScreen);
    grid.resize(1920, 1080);
    grid.show();
    const QList<Channel> all = guide::guideChannels(g.channels, g.index);
    grid.setGuide(all, g.index, g.gridStart, all.size());
    grid.setNow(g.now);
    grid.horizontalScrollBar()->setValue(guide::scrollToNowTarget(g.gridStart, g.now, grid.maxOffset()));
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyTheme(darkTheme());

    Guide g;
    if (bench::peakCase(argc, argv)) {
        const double base = bench::startPeak();
        loadGuide(g);
        EpgGridView grid;
        showGuide(grid, g);
        QImage frame(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&frame);
        grid.paintFrame(p, frame.rect());
        bench::reportPeak(base);
        return 0;
    }
    loadGuide(g);
    const QDateTime &gridStart = g.gridStart;
    const EpgIndex &index = g.index;
    const QList<Channel> &channels = g.channels;
    EpgGridView grid;
    showGuide(grid, g);
    const QDateTime utcNow = g.now.toUTC();

    const QSize size = grid.viewport()->size();
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        QPainter p(&frame);
        grid.paintFrame(p, QRect(QPoint(0, 0), size));
    };
    paint();  // warm the glyph caches
    const bench::Timing frameTime = bench::timeRuns(60, paint);
    // Sideways by 4 px a frame: the blocks cut by the channel column lay their titles out again.
    const bench::Timing scrollTime = bench::timeRuns(60, [&] {
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->value() + 4);
        paint();
    });

    // One key press of the search field: the screen's filter over now and next titles, then the new rows.
    const QStringList words{QStringLiteral("m"), QStringLiteral("ma"), QStringLiteral("mat"), QStringLiteral("matc"),
                            QStringLiteral("match"), QStringLiteral("match d")};
    qsizetype kept = 0;
    int word = 0;
    guide::GuideLineUp lineUp;
    lineUp.update(channels, index);  // the screen's first display, before any key
    const bench::Timing searchTime = bench::timeRuns(30, [&] {
        const QString query = words[word++ % words.size()];
        // As the screen does: the guide channels and groups are derived once per line-up and guide.
        lineUp.update(channels, index);
        const QList<Channel> &guideChannels = lineUp.channels();
        const QList<Channel> filtered = guide::filterChannels(guideChannels, guide::EpgFilterKind::all, std::nullopt,
                                                              {}, {});
        QList<Channel> visible;
        const guide::GuideSearch search(query, index, utcNow);
        for (const Channel &c : filtered)
            if (search.matches(c))
                visible.append(c);
        kept = visible.size();
        grid.setGuide(std::move(visible), index, gridStart, guideChannels.size());
        paint();
    });
    const bench::Peak peak = bench::peakInOwnProcess(QStringLiteral("guide"));

    bench::print("channels", qint64(kChannels));
    bench::print("programmes", qint64(g.programmes));
    std::printf("viewport: %dx%d\n", size.width(), size.height());
    bench::print("frame", frameTime);
    bench::print("scroll_frame", scrollTime);
    bench::print("search_key", searchTime);
    bench::print("search_last_rows", qint64(kept));
    bench::print("guide_peak_rss_mb", peak.peakMb);
    bench::print("guide_growth_rss_mb", peak.growthMb());
    const bool met = frameTime.worstMs < 8 && scrollTime.medianMs < 8 && searchTime.worstMs < 16;
    std::printf("targets: %s\n", met ? "met" : "missed");
    return 0;
}
