#include "test_main.h"

#include "container_builder.h"
#include "data/favorites/favorites_notifier.h"
#include "data/guide/epg_index_provider.h"
#include "data/live/visible_channels.h"
#include "data/recordings/recordings_notifier.h"
#include "fake_server.h"
#include "computer_zone.h"
#include "guide_ui_support.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/services.h"
#include "platform/store/memory_credential_store.h"
#include "platform/store/memory_pref_store.h"
#include "task_wait.h"
#include "ui/router/route_registry.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/guide/epg_grid_view.h"
#include "ui/screens/guide/guide_layout.h"
#include "ui/screens/guide/epg_screen.h"
#include "ui/screens/guide/epg_toolbar.h"
#include "ui/screens/guide/programme_sheet.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/snack_bar_host.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace velmora;
using namespace velmora::test;

namespace {

struct Guide
{
    QList<Channel> channels;
    EpgIndex index;
    std::optional<QString> channelsFailure;
    ProviderKind kind = ProviderKind::xtream;
    QString server = QStringLiteral("http://127.0.0.1:1");
    // Set: the guide is loaded from `server` with these limits, not taken from `index`.
    std::optional<GuideDownloadLimits> download;
    // The panels' clocks as an earlier run left them.
    QString panelClocks;
};

// A guide screen in a routed window over memory stores, at 14:37.
struct Fixture
{
    QTemporaryDir root;
    std::shared_ptr<MemoryPrefStore> prefs = std::make_shared<MemoryPrefStore>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(openedAt().toMSecsSinceEpoch());
    std::unique_ptr<ProviderContainer> container;
    IptvProviderPtr source;
    QWidget window;
    QStackedWidget *stack = nullptr;
    std::unique_ptr<Router> router;
    QStringList played;

    explicit Fixture(const Guide &guide)
    {
        prefs->setString(QStringLiteral("profiles.current"), QStringLiteral("default"));
        if (!guide.panelClocks.isEmpty())
            prefs->setString(QStringLiteral("panel_clocks.v1"), guide.panelClocks);
        auto p = std::make_shared<IptvProvider>();
        p->id = QStringLiteral("src");
        p->name = QStringLiteral("Demo");
        p->kind = guide.kind;
        p->server = guide.server;
        p->username = QStringLiteral("user");
        p->password = QStringLiteral("pass");
        source = p;
        const QList<Channel> channels = guide.channels;
        const EpgIndex index = guide.index;
        const auto failure = guide.channelsFailure;
        ContainerBuilder setup;
        setup.withPrefs(prefs).withClock(clock).withFoldersUnder(root.path());
        setup.with(visibleChannelsProvider.overrideWith([channels, failure](Ref, IptvProviderPtr) -> QCoro::Task<LineUp> {
            if (failure)
                throw ProgrammingError(*failure);
            co_return channels;
        }));
        if (guide.download)
            setup.with(guideDownloadLimitsProvider.overrideWithValue(*guide.download));
        else
            setup.with(epgIndexProvider.overrideWith([index](Ref, IptvProviderPtr) -> QCoro::Task<EpgIndex> { co_return index; }));
        container = setup.build();
        window.resize(1280, 800);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        stack = new QStackedWidget(&window);
        layout->addWidget(stack);
        new SnackBarHost(&window);
        RouteRegistry registry({routes::root.path, routes::epg.path, routes::play.path, routes::recordings.path});
        registry.add(routes::root, [] { return new QWidget; });
        registry.add(routes::epg, [this](const routes::Source &s) { return new EpgScreen(*container, s); });
        registry.add(routes::play, [this](const Channel &c) {
            played.append(c.id);
            return new QWidget;
        });
        registry.add(routes::recordings, [] { return new QWidget; });
        router = std::make_unique<Router>(registry.take(), stack);
        Router::attach(stack, router.get());
        router->go(routes::root);
        router->push(routes::epg, source);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    ~Fixture()
    {
        router.reset();
        window.hide();
    }
    EpgScreen *screen() const { return window.findChild<EpgScreen *>(); }
    EpgGridView *grid() const { return screen()->grid(); }
    bool settled() const { return !grid()->isAnimating(); }
    void key(Qt::Key k)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : screen(), k);
    }
};

Guide aroundNow(int channelCount = 3)
{
    Guide g;
    QList<GuideEntry> entries;
    for (int n = 1; n <= channelCount; ++n) {
        g.channels.append(channelOf(n, n % 2 ? QStringLiteral(" News ") : QStringLiteral("Sport")));
        entries.append({QStringLiteral("c%1").arg(n), at(0, 13, 0), at(0, 13, 37), QStringLiteral("Earlier %1").arg(n)});
        entries.append({QStringLiteral("c%1").arg(n), at(0, 14, 0), at(0, 15, 0), QStringLiteral("Now %1").arg(n),
                        QStringLiteral("What is on"), QStringLiteral(" TV-14 ")});
        entries.append({QStringLiteral("c%1").arg(n), at(0, 15, 22), at(0, 16, 0), QStringLiteral("Soon %1").arg(n)});
    }
    g.index = guideOf(entries);
    return g;
}

}  // namespace

class TestEpgScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows paint their own ground around the blocks: no pixel of a frame may be left unpainted,
    // whatever the blocks (live, catch-up, a few minutes long, overlapping, gaps, none at all).
    void gridFramePaintsEveryPixel_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("rows");
        QTest::addRow("at now") << 500 << 6;
        QTest::addRow("at the start") << 0 << 6;
        QTest::addRow("at the end, past the last row") << 100'000 << 2;
    }
    void gridFramePaintsEveryPixel()
    {
        QFETCH(int, offset);
        QFETCH(int, rows);
        const QDateTime start = guide::gridStartFor(openedAt());
        QList<GuideEntry> entries;
        for (int c = 0; c < 5; ++c) {
            QDateTime t = start.addSecs(-1800 + c * 420);
            for (int i = 0; i < 60; ++i) {
                // Lengths from one minute to an hour, a gap now and then, one programme over the next.
                const QDateTime stop = t.addSecs(60 * (1 + (i * 17 + c * 7) % 60));
                entries.append({QStringLiteral("c%1").arg(c), t, i % 9 == 4 ? stop.addSecs(1200) : stop,
                                QStringLiteral("Programme %1 with a long title %2").arg(i).arg(c)});
                t = i % 7 == 3 ? stop.addSecs(900) : stop;
            }
        }
        QList<Channel> channels;
        for (int c = 0; c < std::min(rows, 6); ++c)
            channels.append(channelOf(c));  // the sixth has no guide data
        EpgGridView grid;
        grid.setAttribute(Qt::WA_DontShowOnScreen);
        grid.resize(900, 520);
        grid.show();
        grid.setGuide(channels, guideOf(entries), start, channels.size());
        grid.setNow(openedAt());
        grid.horizontalScrollBar()->setValue(offset);
        // Painted over two different grounds, a frame that covers every pixel comes out the same.
        const auto paintedOver = [&grid](const QColor &ground) {
            QImage frame(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
            frame.fill(ground);
            QPainter p(&frame);
            grid.paintFrame(p, frame.rect());
            return frame;
        };
        const QImage overMagenta = paintedOver(QColor(255, 0, 255));
        const QImage overGreen = paintedOver(QColor(0, 255, 0));
        for (int y = 0; y < overMagenta.height(); ++y) {
            for (int x = 0; x < overMagenta.width(); ++x) {
                QVERIFY2(overMagenta.pixel(x, y) == overGreen.pixel(x, y),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
    }

    void opensAtNowAndMovesWithTheKeys()
    {
        Fixture f(aroundNow());
        QVERIFY(f.screen());
        QCOMPARE(f.screen()->title(), QStringLiteral("EPG \u00B7 Demo"));
        QCOMPARE(f.grid()->gridStart(), at(0, 12, 0));
        QTRY_COMPARE(f.grid()->offset(), 548);
        QTRY_VERIFY(f.settled());
        QTRY_VERIFY(QApplication::focusWidget() == f.screen());

        const struct
        {
            Qt::Key key;
            int offset;
        } steps[] = {{Qt::Key_Right, 668}, {Qt::Key_L, 1148}, {Qt::Key_PageDown, 1628}, {Qt::Key_J, 1148},
                     {Qt::Key_PageUp, 668}, {Qt::Key_Left, 548}, {Qt::Key_N, 548}};
        for (const auto &step : steps) {
            f.key(step.key);
            QTRY_VERIFY(f.settled());
            QCOMPARE(f.grid()->offset(), step.offset);
        }
        f.grid()->horizontalScrollBar()->setValue(200);
        f.key(Qt::Key_PageUp);
        QTRY_COMPARE(f.grid()->offset(), 0);
        f.grid()->horizontalScrollBar()->setValue(f.grid()->maxOffset());
        f.key(Qt::Key_Right);
        QTRY_VERIFY(f.settled());
        QCOMPARE(f.grid()->offset(), f.grid()->maxOffset());
        f.screen()->appBarButton(QStringLiteral("Jump to now"))->click();
        QTRY_COMPARE(f.grid()->offset(), 548);
        f.screen()->appBarButton(QStringLiteral("Back 2 hours"))->click();
        QTRY_COMPARE(f.grid()->offset(), 68);
        f.screen()->appBarButton(QStringLiteral("Forward 2 hours"))->click();
        QTRY_COMPARE(f.grid()->offset(), 548);
    }

    void searchFieldTakesLettersAndEscapeLeavesIt()
    {
        Fixture f(aroundNow());
        QTRY_COMPARE(f.grid()->offset(), 548);
        QTRY_VERIFY(f.settled());
        QLineEdit *search = f.screen()->toolbar()->searchField();
        search->setFocus();
        QTRY_VERIFY(f.screen()->textInputFocused());
        QTest::keyClicks(search, QStringLiteral("nj"));
        QCOMPARE(search->text(), QStringLiteral("nj"));
        QTest::qWait(300);
        QCOMPARE(f.grid()->offset(), 548);
        f.key(Qt::Key_Escape);
        QVERIFY(!f.screen()->textInputFocused());
        QCOMPARE(f.router->currentPath(), QStringLiteral("/epg"));
        f.key(Qt::Key_Escape);
        QCOMPARE(f.router->currentPath(), QStringLiteral("/"));
    }

    void searchKeepsTheNowAndNextTitles()
    {
        Fixture f(aroundNow());
        QTRY_VERIFY(f.grid()->rows().size() == 3);
        f.screen()->toolbar()->searchField()->setText(QStringLiteral("now 2"));
        QCOMPARE(f.grid()->rows().size(), 1);
        QCOMPARE(f.grid()->rows().first().id, QStringLiteral("src:2"));
        f.screen()->toolbar()->searchField()->setText(QStringLiteral("soon 3"));
        QCOMPARE(f.grid()->rows().first().id, QStringLiteral("src:3"));
        f.screen()->toolbar()->searchField()->setText(QStringLiteral("earlier"));
        QCOMPARE(f.screen()->toolbar()->countText(), QStringLiteral("0 / 3"));  // past titles do not count
    }

    void filtersAndCounts()
    {
        Fixture f(aroundNow(250));
        EpgToolbar *bar = nullptr;
        QTRY_VERIFY((bar = f.screen()->toolbar()) && bar->countText() == QStringLiteral("250 / 250"));
        bar->chip(guide::EpgFilterKind::favorites)->click();
        QCOMPARE(bar->countText(), QStringLiteral("0 / 250"));
        QCOMPARE(f.screen()->bodyText(), QStringLiteral("No channels match this guide filter."));

        QComboBox *picker = bar->groupPicker();
        QCOMPARE(picker->count(), 2);
        QCOMPARE(picker->itemText(0), QStringLiteral("News"));
        picker->setCurrentIndex(0);
        Q_EMIT picker->activated(0);
        QCOMPARE(f.screen()->filter(), guide::EpgFilterKind::group);
        QCOMPARE(bar->countText(), QStringLiteral("125 / 250"));
        QCOMPARE(picker->currentText(), QStringLiteral("News"));
        bar->chip(guide::EpgFilterKind::all)->click();
        QCOMPARE(bar->countText(), QStringLiteral("250 / 250"));
        QCOMPARE(picker->currentIndex(), -1);
    }

    void bodyStates_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("not an Xtream source")
            << 0 << QStringLiteral("No EPG available for this provider.\nXMLTV feed was empty or unreachable.");
        QTest::newRow("channel list failed") << 1 << QStringLiteral("Failed to load: panel said no");
    }
    void bodyStates()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        Guide g = aroundNow();
        if (kind == 0) {
            g.kind = ProviderKind::m3u;
            g.index = EpgIndex();
        } else {
            g.channelsFailure = QStringLiteral("panel said no");
        }
        Fixture f(g);
        QTRY_COMPARE(f.screen()->bodyText(), text);
        f.key(Qt::Key_Right);  // harmless without the ruler
        QCOMPARE(f.grid()->offset(), 0);
    }

    // A feed that never ends is refused at its cap; the page says why the guide is empty, without the
    // account's password.
    void endlessGuideSaysWhy()
    {
        FakeServer server;
        server.on("GET", "/xmltv.php", FakeReply::endless(QByteArray(16 * 1024, ' '), 0ms, "application/xml"));
        Guide g = aroundNow();
        g.server = server.url();
        g.download = GuideDownloadLimits{.maxBytes = 256'000, .deadline = 10s};
        Fixture f(g);
        QTRY_VERIFY_WITH_TIMEOUT(f.screen()->bodyText().startsWith(QStringLiteral("Guide could not be loaded: ")), 10'000);
        const QString text = f.screen()->bodyText();
        QVERIFY2(text.contains(QStringLiteral("larger than 256 KB")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("password=pass")), qPrintable(text));
        QCOMPARE(server.count("GET", "/xmltv.php"), 1);
    }

    void tappingTheLiveBlock()
    {
        Fixture f(aroundNow());
        QTRY_COMPARE(f.grid()->offset(), 548);
        QTRY_VERIFY(f.settled());
        const QRect block = f.grid()->blockRect(0, 1);
        QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, block.center());
        ProgrammeSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = f.screen()->openSheet()));
        QCOMPARE(sheet->pillTexts(), (QStringList{"2:00 PM – 3:00 PM", "Live now", "TV-14"}));
        QVERIFY(sheet->showsProgress());
        QCOMPARE(sheet->blurb(), QStringLiteral("What is on"));
        QCOMPARE(sheet->actionTitles(), (QStringList{"Watch live", "Favorite channel"}));

        sheet->action(QStringLiteral("Favorite channel"))->click();
        QTRY_COMPARE(sheet->actionTitles().last(), QStringLiteral("Favorited channel"));
        QVERIFY(f.screen()->openSheet() == sheet);

        sheet->action(QStringLiteral("Watch live"))->click();
        QCOMPARE(f.played, QStringList{QStringLiteral("src:1")});
        QTRY_VERIFY(!f.screen() || !f.screen()->openSheet());
    }

    void keyboardWalksTheGridAndEnterOpensTheSheet()
    {
        Fixture f(aroundNow());
        QTRY_COMPARE(f.grid()->offset(), 548);
        QTRY_VERIFY(f.settled());
        // Tab goes through the bar and the toolbar into the grid.
        for (int i = 0; i < 20 && QApplication::focusWidget() != f.grid(); ++i)
            f.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.grid());
        using Hit = EpgGridView::Hit;
        QCOMPARE(f.grid()->current(), std::optional<Hit>(Hit{0, 1}));  // on now, in the top row

        const struct
        {
            Qt::Key key;
            Hit current;
        } steps[] = {{Qt::Key_Right, {0, 2}}, {Qt::Key_Right, {0, 2}}, {Qt::Key_Down, {1, 2}},
                     {Qt::Key_Left, {1, 1}}, {Qt::Key_Left, {1, 0}}, {Qt::Key_Left, {1, std::nullopt}},
                     {Qt::Key_Up, {0, std::nullopt}}, {Qt::Key_Right, {0, 0}}, {Qt::Key_Down, {1, 0}},
                     {Qt::Key_Right, {1, 1}}};
        for (const auto &step : steps) {
            f.key(step.key);
            QCOMPARE(f.grid()->current(), std::optional<Hit>(step.current));
        }
        // The timeline follows: the earlier programme was brought into view, the current one stays in it.
        QTRY_VERIFY(f.settled());
        QVERIFY(f.grid()->blockRect(1, 1).intersects(f.grid()->viewport()->rect()));
        QVERIFY(f.grid()->offset() < 548);

        f.key(Qt::Key_Return);
        ProgrammeSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = f.screen()->openSheet()));
        QCOMPARE(sheet->pillTexts(), (QStringList{"2:00 PM – 3:00 PM", "Live now", "TV-14"}));
        QCOMPARE(sheet->actionTitles().first(), QStringLiteral("Watch live"));
    }

    void shiftWheelScrollsInTime()
    {
        Fixture f(aroundNow());
        QTRY_COMPARE(f.grid()->offset(), 548);
        QTRY_VERIFY(f.settled());
        const int top = f.grid()->verticalScrollBar()->value();
        const QPointF at = f.grid()->viewport()->rect().center();
        QWheelEvent down(at, f.grid()->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                         Qt::ShiftModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.grid()->viewport(), &down);
        QCOMPARE(f.grid()->offset(), 548 + guide::kStepMinutes * guide::kPxPerMinute);
        QCOMPARE(f.grid()->verticalScrollBar()->value(), top);
    }

    void pastAndFutureProgrammes_data()
    {
        QTest::addColumn<int>("archiveDays");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("stop");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QStringList>("actions");
        const QStringList withCatchup{"Open channel", "Play catch-up", "Save offline", "Favorite channel"};
        const QStringList without{"Open channel", "Favorite channel"};
        QTest::newRow("ended an hour ago, 7 days") << 7 << at(0, 13, 0) << at(0, 13, 37)
                                                   << QStringLiteral("Catch-up available") << withCatchup;
        QTest::newRow("archive 0") << 0 << at(-20, 13, 0) << at(-20, 14, 0) << QStringLiteral("Catch-up available")
                                   << withCatchup;
        QTest::newRow("too old for 3 days") << 3 << openedAt().addSecs(-(3 * 86400 + 3600))
                                            << openedAt().addSecs(-(3 * 86400)) << QStringLiteral("Catch-up unavailable")
                                            << without;
        QTest::newRow("in 45 minutes") << 7 << openedAt().addSecs(45 * 60) << openedAt().addSecs(90 * 60)
                                       << QStringLiteral("Starts in 45 min") << without;
    }
    void pastAndFutureProgrammes()
    {
        QFETCH(int, archiveDays);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, stop);
        QFETCH(QString, pill);
        QFETCH(QStringList, actions);
        Fixture f(aroundNow());
        QTRY_VERIFY(f.grid()->rows().size() == 3);
        const Channel channel = channelOf(1, QStringLiteral("News"), archiveDays);
        f.screen()->onProgrammeTap(channel, programmeOf(start, stop, QStringLiteral("Past")));
        ProgrammeSheet *sheet = f.screen()->openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->pillTexts().at(1), pill);
        QCOMPARE(sheet->actionTitles(), actions);
        QVERIFY(!sheet->showsProgress());
        if (!sheet->action(QStringLiteral("Play catch-up")))
            return;
        sheet->action(QStringLiteral("Play catch-up"))->click();
        QCOMPARE(f.played, QStringList{QStringLiteral("src:1:ts:") + QString::number(start.toMSecsSinceEpoch())});
    }

    void saveOffline()
    {
        FakeServer server;
        server.on("GET", QStringLiteral("/timeshift/*"), FakeReply::text(QByteArray(2048, 't'), 200, "video/mp2t"));
        Guide g = aroundNow();
        g.server = server.url();
        Fixture f(g);
        QTRY_VERIFY(f.grid()->rows().size() == 3);
        const Channel channel = channelOf(2, QStringLiteral("Sport"));
        f.screen()->onProgrammeTap(channel, programmeOf(at(0, 13, 0), at(0, 13, 37), QStringLiteral("Match Day")));
        f.screen()->openSheet()->action(QStringLiteral("Save offline"))->click();
        SnackBarHost *host = SnackBarHost::of(&f.window);
        QTRY_COMPARE(host->message(), QStringLiteral("Recording \u201CMatch Day\u201D"));
        QCOMPARE(host->actionLabel(), QStringLiteral("Open"));
        const Recordings list = runTask(f.container->readAsync(recordingsProvider)).value();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().channelId, QStringLiteral("src:2"));
        QCOMPARE(list.first().title, QStringLiteral("Match Day"));
        QTRY_COMPARE(server.count("GET", QStringLiteral("/timeshift/user/pass/37/2025-12-15:13-00/2.ts")), 1);
        host->triggerAction();
        QCOMPARE(f.router->currentPath(), QStringLiteral("/recordings"));
    }

    // The panel names its archive by its own clock, which the guide learns from the panel's account reply
    // unless an earlier run did; it never waits for it, going by this computer's clock meanwhile. Here the
    // computer is in New York and the panel in Dubai: 13:00 EST is 22:00 there.
    void catchupStartIsOnThePanelsClock_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("panelAnswers");
        QTest::addColumn<qsizetype>("asked");
        QTest::addColumn<QString>("start");
        QTest::newRow("learnt from the panel") << QString() << true << qsizetype(1) << "2025-12-15:22-00";
        QTest::newRow("known from an earlier run") << R"({"src":{"timezone":"Asia/Dubai"}})" << true << qsizetype(0)
                                                   << "2025-12-15:22-00";
        QTest::newRow("panel silent: this computer's clock") << QString() << false << qsizetype(1) << "2025-12-15:13-00";
    }
    void catchupStartIsOnThePanelsClock()
    {
        QFETCH(QString, stored);
        QFETCH(bool, panelAnswers);
        QFETCH(qsizetype, asked);
        QFETCH(QString, start);
        const ComputerZone zone("America/New_York");
        FakeServer server;
        server.on("GET", QStringLiteral("/timeshift/*"), FakeReply::text(QByteArray(2048, 't'), 200, "video/mp2t"));
        const QJsonObject serverInfo{{"timezone", stored.isEmpty() ? "Asia/Dubai" : "Asia/Tokyo"}};
        server.on("GET", QStringLiteral("/player_api.php"),
                  panelAnswers ? FakeReply::json(QJsonObject{{"user_info", QJsonObject{{"auth", 1}}}, {"server_info", serverInfo}})
                               : FakeReply::hang());
        Guide g = aroundNow();
        g.server = server.url();
        g.panelClocks = stored;
        Fixture f(g);
        QTRY_VERIFY(f.grid()->rows().size() == 3);
        const Channel channel = channelOf(2, QStringLiteral("Sport"));
        const EpgProgramme programme = programmeOf(at(0, 13, 0), at(0, 13, 37), QStringLiteral("Match Day"));
        const QString path = "/timeshift/user/pass/37/" + start + "/2.ts";
        QTRY_COMPARE(f.screen()->catchupChannel(channel, programme)->url, server.url(path));
        QTRY_COMPARE(server.count("GET", QStringLiteral("/player_api.php")), asked);

        f.screen()->onProgrammeTap(channel, programme);
        f.screen()->openSheet()->action(QStringLiteral("Save offline"))->click();
        QTRY_COMPARE(server.count("GET", path), qsizetype(1));
        const Recordings list = runTask(f.container->readAsync(recordingsProvider)).value();
        QCOMPARE(list.size(), 1);
        QVERIFY2(list.first().sourceUrl.endsWith("/37/" + start + "/2.ts"), qPrintable(list.first().sourceUrl));
    }

    void saveFailureIsReported()
    {
        Fixture f(aroundNow());
        QTRY_VERIFY(f.grid()->rows().size() == 3);
        QFile blocker(QDir(f.root.path()).filePath(QStringLiteral("support")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f.screen()->saveCatchup(channelOf(1), programmeOf(at(0, 13, 0), at(0, 13, 37), QStringLiteral("X")),
                                QStringLiteral("http://127.0.0.1:1/timeshift/user/pass/37/x/1.ts"));
        SnackBarHost *host = SnackBarHost::of(&f.window);
        QTRY_VERIFY(host->message().startsWith(QStringLiteral("Recording failed: ")));
    }
};

VELMORA_TEST_MAIN(TestEpgScreen)
#include "tst_epg_screen.moc"
