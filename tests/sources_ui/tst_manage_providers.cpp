#include "test_main.h"
#include "container_fixture.h"
#include "data/sources/playlist_address.h"
#include "data/sources/providers_notifier.h"
#include "shown_dialog.h"
#include "source_builder.h"
#include "task_wait.h"
#include "ui/screens/sources/edit_provider_dialog.h"
#include "ui/screens/sources/manage_providers_screen.h"
#include "ui/screens/sources/provider_pools.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/state_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

IptvProviderPtr xt(const QString &id, const QString &server, int limit, bool shared = false)
{
    return sources::xtream(id, server, id).connectionLimit(limit).shared(shared).ptr();
}

QStringList labelTexts(const QWidget *root, const QString &objectName)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>(objectName))
        texts << label->text();
    return texts;
}

struct ManageFixture : ContainerFixture
{
    std::unique_ptr<ManageProvidersScreen> screen;

    explicit ManageFixture(const QList<IptvProvider> &list)
    {
        setup.withSources(list);
        restart();
        screen = std::make_unique<ManageProvidersScreen>(*container);
        QVERIFY(waitUntil([this] { return screen->state()->status() == AsyncStatus::Data; }));
    }
    ~ManageFixture() { screen.reset(); }
    SourceList stored() { return runTask(container->readAsync(providersProvider)).value(); }
    QToolButton *button(const QString &name, int index = 0)
    {
        return screen->findChildren<QToolButton *>(name).value(index);
    }
};

}  // namespace

class TestManageProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pools_data()
    {
        QTest::addColumn<SourceList>("list");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QStringList>("warnings");
        const QString split = "Xtream accounts are split across 2 server pools. Accounts only share capacity when "
                              "the server URL matches.";
        QTest::addRow("case and slash fold") << SourceList{xt("a", "http://X.com/", 3), xt("b", " http://x.com ", 4)}
                                             << "7 total IPTV connections across 1 pool"
                                             << QStringList{"http://x.com · 7"} << QStringList{};
        QTest::addRow("split") << SourceList{xt("a", "http://a", 2), xt("b", "http://b", 3)}
                               << "5 total IPTV connections across 2 pools"
                               << QStringList{"http://a · 2", "http://b · 3"} << QStringList{split};
        QTest::addRow("empty server") << SourceList{xt("a", "", 2)} << "2 total IPTV connections across 1 pool"
                                      << QStringList{"unknown server · 2"}
                                      << QStringList{"One Xtream provider has an empty server URL."};
        QTest::addRow("clamped") << SourceList{xt("a", "http://a", 0), xt("b", "http://a", 150)}
                                 << "104 total IPTV connections across 1 pool" << QStringList{"http://a · 104"}
                                 << QStringList{};
    }
    void pools()
    {
        QFETCH(SourceList, list);
        QFETCH(QString, header);
        QFETCH(QStringList, chips);
        QFETCH(QStringList, warnings);
        const PoolSummary summary = poolSummary(list);
        QCOMPARE(summary.header(), header);
        QStringList shown;
        for (const ConnectionPool &pool : summary.pools)
            shown << PoolSummary::chip(pool);
        QCOMPARE(shown, chips);
        QCOMPARE(summary.warnings(), warnings);
    }

    void subtitlesKeepTheStoredLimit()
    {
        QCOMPARE(sourceSubtitle(*xt("a", "http://a", 150)), QStringLiteral("Xtream • http://a • 150 connections"));
        QCOMPARE(sourceSubtitle(sources::m3u("m", "http://p.m3u").build()), QStringLiteral("M3U • http://p.m3u"));
        IptvProvider plex = sources::m3u("p", "x").build();
        plex.kind = ProviderKind::plex;
        plex.server.reset();
        QCOMPARE(sourceSubtitle(plex), QStringLiteral("Plex • "));
    }

    void healthTooltips()
    {
        const IptvProvider live = *xt("a", "http://a", 1);
        IptvProvider emby = live;
        emby.kind = ProviderKind::emby;
        QCOMPARE(healthTooltip(live, {}), QStringLiteral("No health check"));
        QCOMPARE(healthTooltip(emby, {}), QStringLiteral("Loading…"));
        QCOMPARE(healthTooltip(emby, {HealthState::ok, {}, 12}), QStringLiteral("OK • 12 items"));
        QCOMPARE(healthTooltip(emby, {HealthState::ok, {}, {}}), QStringLiteral("OK • 0 items"));
        QCOMPARE(healthTooltip(emby, {HealthState::error, {}, {}}), QStringLiteral("Error"));
        QCOMPARE(healthTooltip(emby, {HealthState::error, "Boom", {}}), QStringLiteral("Boom"));
    }

    void onlySharedSources()
    {
        ManageFixture f({*xt("s1", "http://h", 0, true), *xt("s2", "http://h", 10, true)});
        QCOMPARE(labelTexts(f.screen.get(), "manageProvidersEmpty"),
                 QStringList{"No personal providers yet. Live TV is managed automatically for this account."});
        QVERIFY(f.screen->findChild<QWidget *>("sharedLiveNotice"));
        const QString notice = f.screen->findChild<QWidget *>("sharedLiveNotice")->findChildren<QLabel *>().last()->text();
        QCOMPARE(notice, sharedLiveNotice(15));
        QVERIFY(f.screen->findChildren<QWidget *>("providerTile").isEmpty());
    }

    void listsPersonalSourcesWithSummary()
    {
        ManageFixture f({*xt("a", "http://x.com/", 3), *xt("s", "http://h", 4, true),
                         sources::m3u("m", "http://p.m3u").name("Playlist")});
        QCOMPARE(f.screen->findChildren<QWidget *>("providerTile").size(), 2);
        QCOMPARE(labelTexts(f.screen.get(), "poolChip"), QStringList{"▣ http://x.com · 3"});
        QCOMPARE(f.screen->findChildren<QLabel *>("healthDot").first()->toolTip(), QStringLiteral("No health check"));
    }

    void edit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("connections");
        QTest::addColumn<QString>("nameProblem");  // "" when the field passes
        QTest::addColumn<QString>("connectionsProblem");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<int>("storedLimit");
        const QString wholeNumber = QStringLiteral("Enter a whole number from 1 to 99");
        QTest::addRow("renamed") << " Den " << " 12 " << "" << "" << "Den" << 12;
        QTest::addRow("limits at the ends") << "A" << "99" << "" << "" << "A" << 99;
        QTest::addRow("empty name") << "  " << "9" << "Enter a name" << "" << "A" << 3;
        QTest::addRow("letters in the limit") << "A" << "abc0" << "" << wholeNumber << "A" << 3;
        QTest::addRow("zero") << "A" << "0" << "" << wholeNumber << "A" << 3;
        QTest::addRow("above 99") << "A" << "500" << "" << wholeNumber << "A" << 3;
        QTest::addRow("a fraction") << "A" << "2.5" << "" << wholeNumber << "A" << 3;
        QTest::addRow("both wrong") << "" << "-3" << "Enter a name" << wholeNumber << "A" << 3;
    }
    void edit()
    {
        QFETCH(QString, name);
        QFETCH(QString, connections);
        QFETCH(QString, nameProblem);
        QFETCH(QString, connectionsProblem);
        QFETCH(QString, storedName);
        QFETCH(int, storedLimit);
        ManageFixture f({sources::xtream("a", "http://x", "u").name("A").connectionLimit(3)});
        f.button("providerEdit")->click();
        QPointer<EditProviderDialog> dialog = shownDialog<EditProviderDialog>();
        QVERIFY(dialog);
        dialog->nameField()->setText(name);
        dialog->connectionsField()->setText(connections);
        dialog->findChild<QPushButton *>("editProviderSave")->click();
        const bool passes = nameProblem.isEmpty() && connectionsProblem.isEmpty();
        if (!passes) {
            // It stays open and says what is wrong, each under its field.
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(dialog->nameProblem()->isHidden() ? QString() : dialog->nameProblem()->text(), nameProblem);
            QCOMPARE(dialog->connectionsProblem()->isHidden() ? QString() : dialog->connectionsProblem()->text(),
                     connectionsProblem);
            QTest::keyClick(dialog->nameField(), Qt::Key_X);
            QVERIFY(dialog->nameProblem()->isHidden() && dialog->connectionsProblem()->isHidden());
            dialog->reject();
            QTest::qWait(50);
        }
        QVERIFY(waitUntil([&] {
            const SourceList list = f.stored();
            return list.size() == 1 && list[0]->name == storedName && list[0]->connectionLimit == storedLimit;
        }));
        QVERIFY(f.stored()[0]->password);  // every other field copied
    }

    void plexEditShowsOnlyTheName()
    {
        IptvProvider plex = sources::m3u("p", "x").name("P");
        plex.kind = ProviderKind::plex;
        EditProviderDialog dialog(plex);
        QVERIFY(!dialog.connectionsField());
    }

    // A playlist whose stored address lost its sign-in says so on its tile, and its edit dialog takes the
    // whole address again.
    void aPlaylistThatLostItsSignInTakesItsAddressAgain()
    {
        const QString masked = "http://p.example/get.php?username=***&password=***";
        const QString whole = "http://p.example/get.php?username=u1&password=pw-9";
        ManageFixture f({sources::m3u("m", masked).name("Lost"), sources::m3u("p", "http://p.example/open.m3u")});
        QCOMPARE(labelTexts(f.screen.get(), "providerAddressLost"), QStringList{playlistAddressLostText()});
        QVERIFY(!EditProviderDialog(*f.stored()[1]).addressField());

        f.button("providerEdit")->click();
        QPointer<EditProviderDialog> dialog = shownDialog<EditProviderDialog>();
        QVERIFY(dialog && dialog->addressField());
        QVERIFY(dialog->addressField()->text().isEmpty());
        QCOMPARE(dialog->addressProblem()->text(), playlistAddressLostText());
        auto *save = dialog->findChild<QPushButton *>("editProviderSave");
        for (const auto &[typed, problem] : {std::pair{QString(), QString("Enter a valid http(s) URL")},
                                             std::pair{masked, playlistAddressLostText()}}) {
            dialog->addressField()->setText(typed);
            save->click();
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(dialog->addressProblem()->text(), problem);
        }
        dialog->addressField()->setText(" " + whole + " ");
        save->click();
        QVERIFY(waitUntil([&] { return f.stored()[0]->m3uUrl == whole; }));
        QCOMPARE(f.stored()[0]->name, QString("Lost"));
        QVERIFY(waitUntil([&] { return labelTexts(f.screen.get(), "providerAddressLost").isEmpty(); }));
    }

    void removeAsksFirst()
    {
        ManageFixture f({sources::m3u("m", "http://p.m3u").name("Playlist")});
        f.button("providerRemove")->click();
        auto *dialog = shownDialog<ConfirmDialog>();
        QVERIFY(dialog);
        dialog->reject();
        QTest::qWait(50);
        QCOMPARE(f.stored().size(), 1);
        f.button("providerRemove")->click();
        dialog = shownDialog<ConfirmDialog>();
        QVERIFY(dialog);
        QVERIFY(labelTexts(dialog, {}).join('\n').contains(
            "Remove \"Playlist\"? Local content from this provider will disappear from your library."));
        dialog->confirmButton()->click();
        QVERIFY(waitUntil([&f] { return f.stored().isEmpty(); }));
        QVERIFY(waitUntil([&f] { return !f.screen->findChild<QLabel *>("manageProvidersEmpty") == false; }));
    }
};

VELMORA_TEST_MAIN(TestManageProviders)
#include "tst_manage_providers.moc"
