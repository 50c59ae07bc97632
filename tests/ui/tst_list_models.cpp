#include "test_main.h"
#include "platform/state/state.h"
#include "task_wait.h"
#include "ui/models/channel_filters.h"
#include "ui/models/channel_list_model.h"
#include "ui/models/channel_row_delegate.h"
#include "ui/models/image_source.h"
#include "ui/models/model_feed.h"
#include "ui/models/tile_delegate.h"
#include "ui/models/tile_list_model.h"

#include <QCoroTimer>
#include <QListView>
#include <QPainter>
#include <QSet>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

const QStringList kGroups = {"News", "Sports", "Movies", "Kids", ""};

QList<Channel> lineUp(int count)
{
    QList<Channel> channels;
    channels.reserve(count);
    for (int i = 0; i < count; ++i) {
        Channel c;
        c.id = QStringLiteral("s:%1").arg(i);
        c.providerId = "s";
        c.name = QStringLiteral("Channel %1").arg(i);
        c.url = QStringLiteral("http://127.0.0.1:1/live/%1.ts").arg(i);
        if (!kGroups[i % 5].isEmpty())
            c.group = kGroups[i % 5];
        c.logo = QStringLiteral("http://127.0.0.1:1/logo/%1.png").arg(i);
        channels.append(c);
    }
    return channels;
}

QSet<QString> everyHundredth(int count)
{
    QSet<QString> ids;
    for (int i = 0; i < count; i += 100)
        ids.insert(QStringLiteral("s:%1").arg(i));
    return ids;
}

// The rule written out plainly, to check the proxies against.
QStringList expectedIds(const QList<Channel> &channels, const QSet<QString> &favourites, const QString &query,
                        const QString &group, bool favouritesOnly)
{
    const QString key = query.trimmed().toLower();
    QStringList ids;
    for (const Channel &c : channels) {
        if (favouritesOnly && !favourites.contains(c.id))
            continue;
        if (!group.isNull() && c.group.value_or(QString()) != group)
            continue;
        if (!key.isEmpty() && !c.name.toLower().contains(key) && !c.group.value_or(QString()).toLower().contains(key))
            continue;
        ids << c.id;
    }
    return ids;
}

QStringList shownIds(QAbstractItemModel *model)
{
    QStringList ids;
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->index(row, 0).data(ChannelListModel::IdRole).toString();
    return ids;
}

// Counts what the delegates ask for; never has an image, so every row paints its placeholder.
class CountingImages : public ImageSource
{
public:
    std::optional<QImage> image(const QUrl &url, QSize, std::function<void()>) override
    {
        asked.insert(url);
        return std::nullopt;
    }
    QSet<QUrl> asked;
};

class ListNotifier : public Notifier<QStringList>
{
public:
    QStringList build(Ref) { return {"a"}; }
    void set(QStringList items) { setState(std::move(items)); }
};
const NotifierProvider<ListNotifier> listProvider({.name = "listProvider"});

const FutureProvider<QStringList> slowListProvider(
    [](Ref) -> QCoro::Task<QStringList> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        co_return QStringList{"x", "y"};
    },
    {.name = "slowListProvider"});

const FutureProvider<QStringList> brokenListProvider(
    [](Ref) -> QCoro::Task<QStringList> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        throw ProgrammingError(QStringLiteral("The list is not a list"));
    },
    {.name = "brokenListProvider"});

QList<Tile> asTiles(const QStringList &ids)
{
    QList<Tile> tiles;
    for (const QString &id : ids)
        tiles.append(Tile{.id = id, .title = id});
    return tiles;
}

}  // namespace

class TestListModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filtersAFiftyThousandChannelLineUp_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("group");  // null: no group chosen
        QTest::addColumn<bool>("favouritesOnly");
        QTest::addRow("nothing chosen") << "" << QString() << false;
        QTest::addRow("query in a name, any case, trimmed") << "  CHANNEL 4999 " << QString() << false;
        QTest::addRow("query found in the group only") << "port" << QString() << false;
        QTest::addRow("only spaces filter nothing") << "   " << QString() << false;
        QTest::addRow("group") << "" << "News" << false;
        QTest::addRow("group is exact") << "" << "news" << false;
        QTest::addRow("favourites") << "" << QString() << true;
        QTest::addRow("all three") << "channel 1" << "Sports" << true;
        QTest::addRow("nothing matches") << "zzz" << QString() << false;
    }

    void filtersAFiftyThousandChannelLineUp()
    {
        QFETCH(QString, query);
        QFETCH(QString, group);
        QFETCH(bool, favouritesOnly);
        const QList<Channel> channels = lineUp(50000);
        const QSet<QString> favourites = everyHundredth(50000);
        ChannelListModel model;
        model.setItems(channels);
        model.setFavourites(favourites);
        ChannelFilters filters(&model);
        filters.search().setQuery(query);
        filters.groups().setGroup(group.isNull() ? std::nullopt : std::optional<QString>(group));
        filters.favourites().setFavouritesOnly(favouritesOnly);
        const QStringList expected = expectedIds(channels, favourites, query, group, favouritesOnly);
        QCOMPARE(shownIds(filters.view()), expected);
        if (!expected.isEmpty())
            QCOMPARE(model.channelAt(filters.sourceRow(0))->id, expected.first());
    }

    // The answers the role-reading proxies gave, kept by the column filters.
    void columnFiltersKeepTheOldAnswers_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("group");  // null: no group chosen
        QTest::addColumn<bool>("favouritesOnly");
        QTest::addColumn<QStringList>("shown");
        const QString none;
        QTest::addRow("accent kept") << "tél" << none << false << QStringList{"Télé Zürich"};
        QTest::addRow("no accent, no match on the accented") << "TELE" << none << false << QStringList{"TELE 5"};
        QTest::addRow("upper-case accent, blanks around") << "  ZÜR " << none << false << QStringList{"Télé Zürich"};
        QTest::addRow("blanks inside the name") << "one hd" << none << false << QStringList{"  BBC One HD "};
        QTest::addRow("any case") << "bbc" << none << false << QStringList{"  BBC One HD ", "bbc two"};
        QTest::addRow("group only, trimmed query") << "uk | " << none << false
                                                   << QStringList{"  BBC One HD ", "bbc two"};
        QTest::addRow("name or group") << "news" << none << false << QStringList{"  BBC One HD ", "CNN International"};
        QTest::addRow("no group: name only") << "ärzte" << none << false << QStringList{"Ärzte TV"};
        QTest::addRow("upper-case accent first") << "ÉCOLE" << none << false << QStringList{"ÉCOLE Channel"};
        QTest::addRow("sharp s is not ss") << "STRASSE" << none << false << QStringList{};
        QTest::addRow("sharp s") << "straße" << none << false << QStringList{"Straße TV"};
        QTest::addRow("nothing across a name and its group") << "zürichschweiz" << none << false << QStringList{};
        QTest::addRow("nothing across two channels") << "schweiztele" << none << false << QStringList{};
        QTest::addRow("only blanks") << "   " << none << false
                                     << QStringList{"Télé Zürich", "TELE 5", "  BBC One HD ", "Ärzte TV",
                                                    "CNN International", "ÉCOLE Channel", "bbc two", "Straße TV"};
        QTest::addRow("over favourites") << "bbc" << none << true << QStringList{"  BBC One HD ", "bbc two"};
        QTest::addRow("favourites, no query") << "" << none << true
                                              << QStringList{"Télé Zürich", "  BBC One HD ", "Ärzte TV", "bbc two"};
        QTest::addRow("over a group") << "tv" << "Deutschland" << false << QStringList{"Straße TV"};
        QTest::addRow("group and favourites") << "" << "UK | Entertainment" << true << QStringList{"bbc two"};
    }
    void columnFiltersKeepTheOldAnswers()
    {
        QFETCH(QString, query);
        QFETCH(QString, group);
        QFETCH(bool, favouritesOnly);
        QFETCH(QStringList, shown);
        const QList<std::pair<QString, QString>> table = {
            {"Télé Zürich", "Schweiz"}, {"TELE 5", "Deutschland"}, {"  BBC One HD ", "UK | News"},
            {"Ärzte TV", QString()}, {"CNN International", "News"}, {"ÉCOLE Channel", "Kids"},
            {"bbc two", "UK | Entertainment"}, {"Straße TV", "Deutschland"}};
        QList<Channel> channels;
        for (qsizetype i = 0; i < table.size(); ++i) {
            Channel c;
            c.id = QStringLiteral("t:%1").arg(i);
            c.name = table[i].first;
            if (!table[i].second.isNull())
                c.group = table[i].second;
            channels.append(c);
        }
        // Channels no query finds: a group or the favourites then keep few of the rows, which the search
        // tests one by one instead of scanning every key.
        for (int i = 0; i < 100; ++i) {
            Channel c;
            c.id = QStringLiteral("f:%1").arg(i);
            c.name = QStringLiteral("Filler %1").arg(i);
            c.group = QStringLiteral("Zzz");
            channels.append(c);
            if (query.trimmed().isEmpty() && group.isNull() && !favouritesOnly)
                shown << c.name;
        }
        ChannelListModel model;
        model.setItems(channels);
        model.setFavourites({"t:0", "t:2", "t:3", "t:6"});
        ChannelFilters filters(&model);
        filters.favourites().setFavouritesOnly(favouritesOnly);
        filters.groups().setGroup(group.isNull() ? std::nullopt : std::optional<QString>(group));
        filters.search().setQuery(query);
        QStringList names;
        for (int row = 0; row < filters.view()->rowCount(); ++row) {
            names << model.channelAt(filters.sourceRow(row))->name;
            QCOMPARE(filters.view()->index(row, 0).data().toString(), names.last());
        }
        QCOMPARE(names, shown);
    }

    void favouriteChangesRefilterAtOnce()
    {
        ChannelListModel model;
        model.setItems(lineUp(500));
        ChannelFilters filters(&model);
        filters.favourites().setFavouritesOnly(true);
        QCOMPARE(filters.view()->rowCount(), 0);
        model.setFavourites({"s:7", "s:3"});
        QCOMPARE(shownIds(filters.view()), (QStringList{"s:3", "s:7"}));  // list order, never reordered
        model.setItems(lineUp(5));  // a new line-up without s:7
        QCOMPARE(shownIds(filters.view()), QStringList{"s:3"});
    }

    void viewPaintsOnlyVisibleRowsWithoutWidgets()
    {
        ChannelListModel model;
        model.setItems(lineUp(50000));
        model.setFavourites(everyHundredth(50000));
        model.setNowNext([](const Channel &c) { return QStringLiteral("Now: news at %1").arg(c.id); });
        ChannelFilters filters(&model);
        CountingImages images;
        QListView view;
        view.setObjectName("channelList");
        view.setUniformItemSizes(true);
        view.setItemDelegate(new ChannelRowDelegate(&images, &view));
        view.setModel(filters.view());
        view.resize(420, 640);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int widgetsBefore = int(view.findChildren<QWidget *>().size());
        const QImage shot = view.grab().toImage();
        QVERIFY(!shot.isNull());
        QCOMPARE(int(view.findChildren<QWidget *>().size()), widgetsBefore);
        QVERIFY(!images.asked.isEmpty());
        QVERIFY2(images.asked.size() <= 640 / 64 + 2, qPrintable(QString::number(images.asked.size())));
        QVERIFY(images.asked.contains(QUrl("http://127.0.0.1:1/logo/0.png")));
        view.scrollToBottom();
        images.asked.clear();
        (void)view.grab();
        QVERIFY(images.asked.contains(QUrl("http://127.0.0.1:1/logo/49999.png")));
        QVERIFY(!images.asked.contains(QUrl("http://127.0.0.1:1/logo/0.png")));
    }

    void tileDelegatePaintsItsLoadingState()
    {
        TileListModel tiles;
        tiles.setItems({Tile{.id = "a", .title = "Alpha", .glyph = "🍋"},
                        Tile{.id = "b", .title = "Alpha", .glyph = "🍋", .loading = true}});
        TileDelegate delegate(QSize(60, 90));
        const auto paint = [&](int row) {
            QStyleOptionViewItem option;
            option.rect = QRect(QPoint(0, 0), delegate.sizeHint(option, tiles.index(row)));
            QImage image(option.rect.size(), QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            delegate.paint(&painter, option, tiles.index(row));
            return image;
        };
        QVERIFY(paint(0) != paint(1));
        QCOMPARE(paint(0), paint(0));
    }

    void feedFollowsAWatchedProvider()
    {
        ProviderContainer container;
        Watch watch(container);
        TileListModel model;
        QList<AsyncStatus> statuses;
        feedModel(watch, listProvider, &model, &asTiles);
        QCOMPARE(model.rowOf("a"), 0);
        container.notifier(listProvider)->set({"b", "c"});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.rowOf("c"), 1);

        TileListModel slow;
        feedModel(watch, slowListProvider, &slow, &asTiles, [&](const FeedStatus &s) { statuses << s.status; });
        QCOMPARE(slow.rowCount(), 0);
        QVERIFY(waitUntil([&] { return slow.rowCount() == 2; }));
        QCOMPARE(statuses, (QList<AsyncStatus>{AsyncStatus::Loading, AsyncStatus::Data}));

        TileListModel broken;
        broken.setItems(asTiles({"kept"}));
        QString error;
        feedModel(watch, brokenListProvider, &broken, &asTiles, [&](const FeedStatus &s) { error = s.error; });
        QVERIFY(waitUntil([&] { return !error.isEmpty(); }));
        QCOMPARE(error, QStringLiteral("The list is not a list"));
        QCOMPARE(broken.rowOf("kept"), 0);  // a failure keeps what was shown
    }

    void feedStopsWithItsModel()
    {
        ProviderContainer container;
        Watch watch(container);
        auto *model = new TileListModel;
        feedModel(watch, listProvider, model, &asTiles);
        delete model;
        container.notifier(listProvider)->set({"z"});  // must not touch the dead model
        TileListModel alive;
        feedModel(watch, listProvider, &alive, &asTiles);
        QCOMPARE(alive.rowOf("z"), 0);  // the watch carried on past the dead model's feed
    }
};

VELMORA_TEST_MAIN(TestListModels)
#include "tst_list_models.moc"
