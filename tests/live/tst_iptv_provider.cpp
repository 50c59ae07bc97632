/*
 * Pins how a provider entry is read from JSON, written back and copied, and how the form of a
 * channel id separates films and episodes from live entries. For the table-driven tests Qt Test
 * runs the _data slot first, then calls the slot of the same name once per row, so each QFETCH
 * variable must carry the name and type of its column. The reading tests start from a minimal
 * object with id, name and kind and change one key. A connection limit that can't be used is
 * replaced quietly, while a wrong type in a text field or an unknown kind has to throw.
 */
#include "test_main.h"
#include "data/channel.h"
#include "data/sources/iptv_provider.h"
#include "platform/errors.h"

#include <QJsonDocument>
#include <QTest>

using namespace velmora;

// Qt Test finds the tests through the meta-object, so a function outside the private slots section
// would compile but not run.
class TestIptvProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Expected rule: a number is cut to its whole part, text must be a whole integer apart from
    // outer spaces, results below 1 become 5 and results above 99 become 99.
    void connectionLimit_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<int>("expected");
        QTest::addRow("integer 3") << QJsonValue(3) << 3;
        QTest::addRow("3.9 truncated") << QJsonValue(3.9) << 3;
        QTest::addRow("text with spaces") << QJsonValue(QStringLiteral(" 12 ")) << 12;
        QTest::addRow("text that is no number") << QJsonValue(QStringLiteral("abc")) << 5;
        // Text is held to a stricter rule than a number: the number 3.9 gives 3, but the text
        // "3.9" is not an integer and falls back to 5.
        QTest::addRow("decimal text") << QJsonValue(QStringLiteral("3.9")) << 5;
        QTest::addRow("zero") << QJsonValue(0) << 5;
        QTest::addRow("negative") << QJsonValue(-4) << 5;
        // A boolean is not read as the number 1; it counts as unusable and gives the default.
        QTest::addRow("boolean") << QJsonValue(true) << 5;
        QTest::addRow("null") << QJsonValue(QJsonValue::Null) << 5;
        QTest::addRow("missing") << QJsonValue(QJsonValue::Undefined) << 5;
        QTest::addRow("99 stays") << QJsonValue(99) << 99;
        QTest::addRow("100") << QJsonValue(100) << 99;
        QTest::addRow("250") << QJsonValue(250) << 99;
        QTest::addRow("99.5 truncated") << QJsonValue(99.5) << 99;
        // 1e300 fits no integer type, and a plain cast from double to int is undefined out of
        // range, so the upper bound can't be left until after such a cast.
        QTest::addRow("huge") << QJsonValue(1e300) << 99;
        // Truncation comes before the lower check: 0.5 becomes 0, which is below 1, so the result
        // is 5 and not 1.
        QTest::addRow("0.5 truncates to zero") << QJsonValue(0.5) << 5;
    }
    void connectionLimit()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(int, expected);
        QJsonObject json{{"id", "a"}, {"name", "A"}, {"kind", "xtream"}};
        // Undefined stands for an absent key. The key is left out rather than stored as null,
        // because null has a row of its own.
        if (!stored.isUndefined())
            json.insert("connectionLimit", stored);
        QCOMPARE(IptvProvider::fromJson(json).connectionLimit, expected);
    }

    void sharedOnlyWhenBooleanTrue_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("expected");
        QTest::addRow("true") << QJsonValue(true) << true;
        QTest::addRow("false") << QJsonValue(false) << false;
        QTest::addRow("text true") << QJsonValue(QStringLiteral("true")) << false;
        // Neither 1 nor the text "true" is converted; only a JSON true shares a provider.
        QTest::addRow("number 1") << QJsonValue(1) << false;
        QTest::addRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void sharedOnlyWhenBooleanTrue()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(bool, expected);
        QJsonObject json{{"id", "a"}, {"name", "A"}, {"kind", "m3u"}};
        if (!stored.isUndefined())
            json.insert("shared", stored);
        QCOMPARE(IptvProvider::fromJson(json).shared, expected);
    }

    void roundTrip()
    {
        IptvProvider provider;
        provider.id = "shared_7";
        provider.name = "Living room";
        provider.kind = ProviderKind::jellyfin;
        provider.server = "https://media.example.com:8920/jf";
        provider.username = "ana";
        // The ampersand and the non-ASCII letter have to survive the trip through UTF-8 JSON text
        // unchanged.
        provider.password = "p&ss wörd";
        provider.connectionLimit = 4;
        provider.shared = true;
        provider.token = "tok";
        provider.userId = "u1";
        provider.plexMachineId = std::nullopt;

        const QJsonObject json = provider.toJson();
        // All twelve keys are present although m3uUrl and plexMachineId hold nothing: an absent
        // optional is written as null, not left out. A field added to toJson changes this count.
        QCOMPARE(json.size(), 12);
        QCOMPARE(json.value("kind"), QJsonValue("jellyfin"));
        QCOMPARE(json.value("m3uUrl"), QJsonValue(QJsonValue::Null));
        QCOMPARE(json.value("connectionLimit"), QJsonValue(4));
        QCOMPARE(json.value("shared"), QJsonValue(true));

        // Through text, as the store writes it.
        const IptvProvider back =
            IptvProvider::fromJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).object());
        QCOMPARE(back.id, provider.id);
        QCOMPARE(back.name, provider.name);
        QCOMPARE(back.kind, provider.kind);
        QCOMPARE(back.server, provider.server);
        QCOMPARE(back.username, provider.username);
        QCOMPARE(back.password, provider.password);
        QCOMPARE(back.connectionLimit, 4);
        // The null written for m3uUrl must come back as an absent optional, not as an empty
        // string.
        QCOMPARE(back.m3uUrl, std::optional<QString>());
        QCOMPARE(back.shared, true);
        QCOMPARE(back.token, provider.token);
        QCOMPARE(back.userId, provider.userId);
        QCOMPARE(back.plexMachineId, std::optional<QString>());
    }

    // An out-of-range limit can be set on the struct directly, so the range has to hold after a
    // write and a read as well. The test doesn't fix which of the two steps corrects it.
    void roundTripClampsLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("expected");
        QTest::addRow("zero") << 0 << 5;
        QTest::addRow("negative") << -3 << 5;
        QTest::addRow("150") << 150 << 99;
    }
    void roundTripClampsLimit()
    {
        QFETCH(int, limit);
        QFETCH(int, expected);
        IptvProvider provider;
        provider.id = "x";
        provider.name = "X";
        provider.kind = ProviderKind::m3u;
        provider.connectionLimit = limit;
        QCOMPARE(IptvProvider::fromJson(provider.toJson()).connectionLimit, expected);
    }

    void every_kind_by_name()
    {
        // The first element alone spells out std::pair, which fixes the element type of the list;
        // the braced pairs after it convert to that type.
        for (const auto &[kind, name] : {std::pair{ProviderKind::xtream, "xtream"}, {ProviderKind::m3u, "m3u"},
                                         {ProviderKind::emby, "emby"}, {ProviderKind::jellyfin, "jellyfin"},
                                         {ProviderKind::plex, "plex"}}) {
            const QJsonObject json{{"id", "a"}, {"name", "A"}, {"kind", name}};
            QCOMPARE(IptvProvider::fromJson(json).kind, kind);
        }
    }

    // Id, name and kind are required, and kind names are case-sensitive. An optional text such as
    // server or token may be missing, but a value of the wrong type fails the entry instead of
    // being taken as missing.
    void badEntriesFail_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addRow("unknown kind") << QJsonObject{{"id", "a"}, {"name", "A"}, {"kind", "stalker"}};
        QTest::addRow("kind in capitals") << QJsonObject{{"id", "a"}, {"name", "A"}, {"kind", "Xtream"}};
        QTest::addRow("missing id") << QJsonObject{{"name", "A"}, {"kind", "m3u"}};
        QTest::addRow("numeric name") << QJsonObject{{"id", "a"}, {"name", 3}, {"kind", "m3u"}};
        QTest::addRow("numeric server")
            << QJsonObject{{"id", "a"}, {"name", "A"}, {"kind", "xtream"}, {"server", 80}};
        QTest::addRow("boolean token")
            << QJsonObject{{"id", "a"}, {"name", "A"}, {"kind", "plex"}, {"token", true}};
    }
    void badEntriesFail()
    {
        QFETCH(QJsonObject, json);
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, (void)IptvProvider::fromJson(json));
    }

    // copyWith takes the new name and limit and returns a separate value: the other fields carry
    // over, and the source keeps its own name.
    void copyWithKeepsTheRest()
    {
        IptvProvider provider;
        provider.id = "p1";
        provider.name = "Old";
        provider.kind = ProviderKind::xtream;
        provider.server = "http://s";
        provider.password = "pw";
        provider.connectionLimit = 2;
        const IptvProvider copy = provider.copyWith("New", 7);
        QCOMPARE(copy.name, QString("New"));
        QCOMPARE(copy.connectionLimit, 7);
        QCOMPARE(copy.id, provider.id);
        QCOMPARE(copy.server, provider.server);
        QCOMPARE(copy.password, provider.password);
        QCOMPARE(provider.name, QString("Old"));
    }

    void filmOrEpisodeByIdForm_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("onDemand");
        QTest::addRow("xtream live") << "src:1234" << false;
        QTest::addRow("m3u entry") << "src:0" << false;
        // Extra segments alone don't make an id on-demand. This one has four parts, yet "ts" is
        // neither "vod" nor "episode", so it counts as live.
        QTest::addRow("catch-up") << "src:1234:ts:1700000000000" << false;
        QTest::addRow("film") << "src:vod:77" << true;
        QTest::addRow("episode") << "src:episode:9" << true;
        QTest::addRow("vod without colons") << "srcvod77" << false;
    }
    void filmOrEpisodeByIdForm()
    {
        QFETCH(QString, id);
        QFETCH(bool, onDemand);
        Channel channel;
        channel.id = id;
        QCOMPARE(channel.isFilmOrEpisode(), onDemand);
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output is included after it; without that
// the link would lack its meta-object.
VELMORA_TEST_GUILESS_MAIN(TestIptvProvider)
#include "tst_iptv_provider.moc"
