#include "test_main.h"
#include "account_fixture.h"
#include "data/account/auth_notifier.h"
#include "task_wait.h"
#include "ui/router/router.h"
#include "ui/widgets/cloud_sync_banner.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/section_title.h"
#include "ui/widgets/skeleton.h"
#include "ui/widgets/snack_bar_host.h"

#include <QDateTime>
#include <QLabel>
#include <QStackedWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QTest>

using namespace velmora;

class TestSharedViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void focusRingActivatesOnceByKeyOrClick_data()
    {
        QTest::addColumn<int>("key");
        QTest::addRow("Enter") << int(Qt::Key_Return);
        QTest::addRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::addRow("Space") << int(Qt::Key_Space);
    }

    void focusRingActivatesOnceByKeyOrClick()
    {
        QFETCH(int, key);
        int taps = 0;
        FocusRing ring(new QLabel(QStringLiteral("tile")), [&] { ++taps; });
        ring.resize(120, 80);
        ring.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ring));
        ring.setFocus();
        QTest::keyClick(&ring, Qt::Key(key));
        QCOMPARE(taps, 1);
        QTest::mouseClick(&ring, Qt::LeftButton, {}, QPoint(5, 5));  // the whole area takes the hit
        QCOMPARE(taps, 2);
        QTest::keyClick(&ring, Qt::Key_A);
        QCOMPARE(taps, 2);
    }

    void focusedRingScrollsToCentre()
    {
        QScrollArea area;
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        FocusRing *target = nullptr;
        for (int i = 0; i < 30; ++i) {
            auto *ring = new FocusRing(new QLabel(QString::number(i)), [] {});
            ring->setFixedHeight(60);
            column->addWidget(ring);
            if (i == 20)
                target = ring;
        }
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(300, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        target->setFocus();
        QVERIFY(target->isRingFocused());
        QTRY_VERIFY_WITH_TIMEOUT(area.verticalScrollBar()->value() > 0, 1000);
        QTest::qWait(300);
        const int centre = target->mapTo(area.viewport(), target->rect().center()).y();
        QVERIFY2(std::abs(centre - area.viewport()->height() / 2) <= 2, qPrintable(QString::number(centre)));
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
        QTRY_VERIFY_WITH_TIMEOUT(!host->isShowing(), 4500);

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
        QStackedWidget pages;
        Router router({{"/", [](const std::any &) { return new QWidget; }, {}},
                       {"/login", [](const std::any &) { return new QLabel("login"); }, {}}},
                      &pages);
        Router::attach(&pages, &router);
        router.go("/");
        auto *banner = new CloudSyncBanner(*container);
        pages.addWidget(banner);
        QVERIFY(velmora::test::waitUntil([&] { return container->read(authProvider).hasValue(); }));
        QCOMPARE(banner->isShowingCard(), state == 2);
        if (state == 2) {
            QVERIFY(banner->messageText().startsWith(
                "Cloud sign-in expired. Sign in again to sync and coordinate streams."));
            QVERIFY(banner->messageText().contains(account.server.url()));
            banner->signIn();
            QCOMPARE(router.currentPath(), QStringLiteral("/login"));
        }
    }

    void sectionTitleNamesTheProduct()
    {
        SectionTitle title(QStringLiteral("Movies"));
        QCOMPARE(title.text(), QStringLiteral("Velmorane · Movies"));
    }
};

VELMORA_TEST_MAIN(TestSharedViews)
#include "tst_shared_views.moc"
