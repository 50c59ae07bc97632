#include "test_main.h"
#include "account_fixture.h"
#include "data/account/auth/auth_notifier.h"
#include "task_wait.h"
#include "ui/models/tile_delegate.h"
#include "ui/models/tile_grid_view.h"
#include "ui/models/tile_list_model.h"
#include "ui/widgets/balanced_label.h"
#include "ui/widgets/cloud_sync_banner.h"
#include "ui/widgets/line_glyphs.h"
#include "ui/widgets/section_title.h"
#include "ui/widgets/skeleton.h"
#include "ui/widgets/snack_bar_host.h"

#include <QDateTime>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QTest>

using namespace velmora;

namespace {

// A shown, focused grid of 80 x 80 tiles, one per id.
struct GridFixture
{
    TileListModel tiles;
    TileGridView grid;

    GridFixture(const QStringList &ids, QSize size)
    {
        QList<Tile> list;
        for (const QString &id : ids)
            list.append(Tile{.id = id, .title = id});
        tiles.setItems(list);
        grid.setItemDelegate(new TileDelegate(QSize(80, 80), nullptr, &grid));
        grid.setModel(&tiles);
        grid.resize(size);
        grid.show();
    }
    bool focus()
    {
        if (!QTest::qWaitForWindowExposed(&grid))
            return false;
        grid.setFocus();
        return QTest::qWaitFor([&] { return grid.hasFocus(); });
    }
};

}  // namespace

class TestSharedViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void actionsThatDifferHaveIconsOfTheirOwn()
    {
        const auto drawn = [](LineGlyph glyph) {
            QImage image(kLineGlyphGrid, kLineGlyphGrid, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            QPen pen(Qt::white, 1.5);
            painter.setPen(pen);
            drawLineGlyph(painter, glyph, Qt::white, LineWeight::regular);
            return image;
        };
        // The multi-view's budget, picture-in-picture and the mini player sit beside the diagnostics.
        const QList<LineGlyph> glyphs{LineGlyph::connections, LineGlyph::pip, LineGlyph::mini, LineGlyph::diagnostics};
        for (int i = 0; i < glyphs.size(); ++i) {
            for (int j = i + 1; j < glyphs.size(); ++j)
                QVERIFY2(drawn(glyphs[i]) != drawn(glyphs[j]), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
        }
    }

    void tileGridActivatesOnceByKeyOrClick_data()
    {
        QTest::addColumn<int>("key");
        QTest::addRow("Enter") << int(Qt::Key_Return);
        QTest::addRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::addRow("Space") << int(Qt::Key_Space);
        QTest::addRow("Select") << int(Qt::Key_Select);
    }

    void tileGridActivatesOnceByKeyOrClick()
    {
        QFETCH(int, key);
        GridFixture f({"a", "b", "c"}, QSize(400, 200));
        TileGridView &grid = f.grid;
        QStringList activated;
        connect(&grid, &TileGridView::tileActivated, this,
                [&](const QModelIndex &index) { activated << index.data(TileListModel::IdRole).toString(); });
        QVERIFY(f.focus());
        QTest::keyClick(&grid, Qt::Key_Right);  // focus starts on the first tile; the arrow moves on
        QTest::keyClick(&grid, Qt::Key(key));
        QCOMPARE(activated, QStringList{"b"});
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(f.tiles.index(2)).center());
        QCOMPARE(activated, (QStringList{"b", "c"}));
        QTest::keyClick(&grid, Qt::Key_A);
        QCOMPARE(activated.size(), 2);
        QCOMPARE(grid.findChildren<QLabel *>().size(), 0);  // painted, never one widget per tile
    }

    void focusedTileScrollsToCentre()
    {
        QStringList ids;
        for (int i = 0; i < 60; ++i)
            ids << QString::number(i);
        GridFixture f(ids, QSize(300, 300));
        TileGridView &grid = f.grid;
        TileListModel &tiles = f.tiles;
        QVERIFY(f.focus());
        grid.setCurrentIndex(tiles.index(30));
        const auto offCentre = [&] { return std::abs(grid.visualRect(tiles.index(30)).center().y() - grid.viewport()->height() / 2); };
        QTRY_VERIFY2(offCentre() <= 2, qPrintable(QString::number(offCentre())));
        QTRY_COMPARE(grid.focusEmphasis(), 1.0);
    }

    void snackBars()
    {
        QWidget window;
        window.resize(800, 600);
        auto *host = new SnackBarHost(&window);
        window.show();
        QCOMPARE(SnackBarHost::of(&window), host);

        showSnackBar(&window, QStringLiteral("Saved"));
        QCOMPARE(host->message(), QStringLiteral("Saved"));
        QVERIFY(host->actionLabel().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!host->isShowing(), 15'000);  // after its 4 s

        bool managed = false;
        host->showWithAction(QStringLiteral("All 5 IPTV connections are in use."), QStringLiteral("Manage"),
                             [&] { managed = true; });
        QTest::qWait(4300);
        QVERIFY(host->isShowing());  // stays until dismissed, used or replaced
        host->triggerAction();
        QVERIFY(managed);
        QVERIFY(!host->isShowing());
    }

    void skeletonSweeps()
    {
        Skeleton skeleton(100, 20, 6);
        skeleton.show();
        const qreal first = skeleton.phase();
        QTRY_VERIFY(skeleton.phase() != first);
        SkeletonList list(10);
        SkeletonGrid grid(18);
        grid.resize(700, 400);
        SkeletonHero hero;
        hero.resize(700, 300);
        QCOMPARE(list.findChildren<Skeleton *>().size(), 30);
        QCOMPARE(grid.findChildren<Skeleton *>().size(), 18);
    }

    // The grid's rows follow the width it is given: in a scroll area it is as tall as its rows, and shown in
    // a stack after a stale layout it takes the stack's width and never stretches the window.
    void skeletonGridHeightFollowsItsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addRow("narrow") << 360 << 3;
        QTest::addRow("wide") << 1280 << 8;
    }
    void skeletonGridHeightFollowsItsWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QScrollArea scroll;
        scroll.setFrameShape(QFrame::NoFrame);
        scroll.setWidgetResizable(true);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *grid = new SkeletonGrid(18);
        scroll.setWidget(grid);
        scroll.resize(width, 300);
        scroll.show();
        QTRY_COMPARE(grid->width(), width);
        QCOMPARE(grid->columnsFor(width), columns);
        const Skeleton *last = grid->findChildren<Skeleton *>().last();
        QVERIFY(grid->rect().contains(last->geometry()));
        QCOMPARE(grid->height(), grid->heightForWidth(width));

        QStackedWidget stack;
        stack.addWidget(new QLabel(QStringLiteral("content")));
        auto *stale = new SkeletonGrid(18);
        stack.addWidget(stale);
        stack.resize(width, 300);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        stale->resize(100, 100);
        stack.setCurrentWidget(stale);
        QTRY_COMPARE(stale->width(), width);
        QCOMPARE(stack.height(), 300);
        QCOMPARE(stale->findChildren<Skeleton *>().last()->y(), last->y());
    }

    void cloudBannerShowsOnlyForAnExpiredSignIn_data()
    {
        QTest::addColumn<int>("state");  // 0 never signed in, 1 signed in, 2 saved sign-in expired
        QTest::addRow("signed out") << 0;
        QTest::addRow("signed in") << 1;
        QTest::addRow("expired") << 2;
    }

    void cloudBannerShowsOnlyForAnExpiredSignIn()
    {
        QFETCH(int, state);
        velmora::test::AccountFixture account;
        if (state == 1)
            account.addSignedInUser("ann@example.com");
        if (state == 2) {
            const QString id = account.server.addUser("ann@example.com", "pw-123456");
            account.persistSignIn(id, account.server.tokenFor(id, QDateTime::currentSecsSinceEpoch() - 60));
        }
        auto container = account.container();
        auto banner = std::make_unique<CloudSyncBanner>(*container);
        QSignalSpy signInRequests(banner.get(), &CloudSyncBanner::signInRequested);
        QVERIFY(velmora::test::waitUntil([&] { return container->read(authProvider).hasValue(); }));
        QCOMPARE(banner->isShowingCard(), state == 2);
        if (state == 2) {
            QVERIFY(banner->messageText().startsWith(
                "Cloud sign-in expired. Sign in again to sync and coordinate streams."));
            QVERIFY(banner->messageText().contains(account.server.url()));
            banner->signIn();
            QCOMPARE(signInRequests.count(), 1);
            // A wrong password on the way leaves the card where it was.
            QVERIFY(velmora::test::runTask(container->notifier(authProvider)->signIn("ann@example.com", "wrong")).failed());
            QVERIFY(velmora::test::waitUntil([&] { return banner->isShowingCard(); }));
            QVERIFY(banner->messageText().startsWith("Cloud sign-in expired."));
        }
    }

    // A text a few pixels too wide for one line wraps in about half the width, not with its last word
    // alone; a text that fits stays on one line.
    void balancedLabelEvensItsLines()
    {
        const QString text = QStringLiteral("Open Velmorane on your phone, scan the code, and you\u2019re in.");
        BalancedLabel label(text);
        const QFontMetrics metrics = label.fontMetrics();
        const int whole = metrics.horizontalAdvance(text);
        const auto height = [&](int w) {
            return metrics.boundingRect(QRect(0, 0, w, 10000), Qt::TextWordWrap, text).height();
        };
        const int tight = metrics.horizontalAdvance(text.left(text.lastIndexOf(u' '))) + 2;
        const int balanced = label.wrapWidth(tight);
        QCOMPARE(height(balanced), height(tight));
        QVERIFY(height(tight) > height(whole));
        QVERIFY2(balanced < whole * 6 / 10, qPrintable(QString::number(balanced)));
        QVERIFY(height(balanced - 1) > height(tight));  // the narrowest of that height
        QVERIFY(label.wrapWidth(whole + 40) >= whole);
        QCOMPARE(label.wrapWidth(0), 0);
    }

    void sectionTitleNamesTheProduct()
    {
        SectionTitle title(QStringLiteral("Movies"));
        QCOMPARE(title.text(), QStringLiteral("Velmorane · Movies"));
    }
};

VELMORA_TEST_MAIN(TestSharedViews)
#include "tst_shared_views.moc"
