// The update manifest as the server writes it, the banner state's changes, and the file name of a download
// made from its URL.

#include "test_main.h"
#include "data/update/update_state.h"
#include "platform/errors.h"
#include "platform/file_names.h"

#include <QJsonDocument>
#include <QTest>

using namespace velmora;

namespace {

// Just the fields a manifest cannot do without. The optional notes, sizeBytes and sha256 are left
// out, so a test that wants them adds them itself.
QJsonObject offered()
{
    return {{"buildNumber", 42}, {"versionName", "2.1.0"}, {"url", "https://dl.example.com/v/velmora.AppImage"}};
}

// Changes one field and leaves the others valid, so a refusal can only come from that field. An
// undefined value removes the key: offeredWith("url", absent) keeps just buildNumber and
// versionName.
QJsonObject offeredWith(const QString &key, const QJsonValue &value)
{
    QJsonObject json = offered();
    if (value.isUndefined())
        json.remove(key);
    else
        json[key] = value;
    return json;
}

}  // namespace

class TestUpdateRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void manifestReadsEveryField()
    {
        QJsonObject json = offered();
        json["notes"] = "Faster guide";
        json["sizeBytes"] = 73400320;
        // Given in upper case and expected back in lower case below, so reading the manifest also
        // settles the case of the sum.
        json["sha256"] = QString(64, 'A');
        const UpdateManifest manifest = UpdateManifest::fromJson(json);
        QCOMPARE(manifest.buildNumber, 42);
        QCOMPARE(manifest.versionName, QString("2.1.0"));
        QCOMPARE(manifest.url, QString("https://dl.example.com/v/velmora.AppImage"));
        QCOMPARE(manifest.notes, std::optional<QString>("Faster guide"));
        QCOMPARE(manifest.sha256, std::optional<QString>(QString(64, 'a')));
        QCOMPARE(manifest.sizeBytes, std::optional<qint64>(73400320));
        // A size no file can have is no limit.
        for (const double nonsense : {0.0, -5.0, 1e300}) {
            // Zero, a negative number and one far beyond qint64 read as no size, and the manifest
            // is still accepted. A size of the wrong type is refused instead, as the "sizeBytes as
            // text" row shows.
            json["sizeBytes"] = nonsense;
            QVERIFY(!UpdateManifest::fromJson(json).sizeBytes);
        }

        const UpdateManifest bare = UpdateManifest::fromJson(offered());
        QVERIFY(!bare.notes);
        QVERIFY(!bare.sha256);
        QVERIFY(!bare.sizeBytes);
    }

    void manifestRefusesWhatItCannotTrust_data()
    {
        QTest::addColumn<QJsonObject>("json");
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("no buildNumber") << offeredWith("buildNumber", absent);
        QTest::newRow("buildNumber as text") << offeredWith("buildNumber", "42");
        QTest::newRow("no versionName") << offeredWith("versionName", absent);
        QTest::newRow("versionName a number") << offeredWith("versionName", 2);
        QTest::newRow("no url") << offeredWith("url", absent);
        QTest::newRow("sizeBytes as text") << offeredWith("sizeBytes", "73400320");
        QTest::newRow("plain http") << offeredWith("url", "http://dl.example.com/velmora.AppImage");
        QTest::newRow("file url") << offeredWith("url", "file:///tmp/velmora.AppImage");
        QTest::newRow("https without a host") << offeredWith("url", "https:///velmora.AppImage");
        // One digit short of the 64 that a SHA-256 has in hex; the next row has the right length
        // but a letter outside a to f.
        QTest::newRow("sha256 too short") << offeredWith("sha256", QString(63, 'a'));
        QTest::newRow("sha256 not hex") << offeredWith("sha256", QString(64, 'g'));
        // "$" alone also matches before a final line break.
        QTest::newRow("sha256 with a line break after it") << offeredWith("sha256", QString(64, 'a') + u'\n');
    }
    void manifestRefusesWhatItCannotTrust()
    {
        QFETCH(QJsonObject, json);
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, (void)UpdateManifest::fromJson(json));
    }

    void copyWithKeepsWhatIsNotGivenAndClearsWin()
    {
        const UpdateManifest manifest = UpdateManifest::fromJson(offered());
        const UpdateState failed{manifest, std::nullopt, QString("Update failed: x"), false, std::nullopt};

        // The change made when a download starts after a failure: progress is set to 0, the old
        // error goes, and the manifest stays because it is not mentioned.
        const UpdateState downloading = failed.copyWith({.progress = 0.0, .clearError = true});
        QCOMPARE(downloading.available, std::optional<UpdateManifest>(manifest));
        QCOMPARE(downloading.progress, std::optional<double>(0.0));
        QVERIFY(!downloading.error);

        // Each field gets a new value and its clear flag at once. The flag wins, so neither 0.5
        // nor "e" may show up in the result.
        const UpdateState cleared = downloading.copyWith({.progress = 0.5, .error = QString("e"), .clearProgress = true,
                                                          .clearError = true});
        QVERIFY(!cleared.progress);
        QVERIFY(!cleared.error);
        QCOMPARE(cleared.copyWith({.launched = true}).launched, true);
        // An empty change must give an equal state, so no field may be reset just because it was
        // left out.
        QCOMPARE(cleared.copyWith({}), cleared);
    }

    void extensionFromTheUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain") << "https://h/v/velmora-2.1.AppImage" << "AppImage";
        // Both the query and the fragment end in something that looks like a suffix, so taking the
        // text after the last dot of the whole URL would give "sh".
        QTest::newRow("query and fragment ignored") << "https://h/v/setup.deb?sig=a.exe#x.sh" << "deb";
        QTest::newRow("last suffix only") << "https://h/v/velmora.tar.gz" << "gz";
        QTest::newRow("odd characters dropped") << "https://h/v/setup.App-Image" << "AppImage";
        // %2F decodes to a slash, which is then dropped like any other odd character: "d/eb"
        // becomes "deb". The extension therefore cannot add a folder to the file name.
        QTest::newRow("encoded separator") << "https://h/v/setup.d%2Feb" << "deb";
        QTest::newRow("no suffix") << "https://h/download" << "bin";
        // The last dot of the path is in the folder "v1.2"; only the last path segment counts.
        QTest::newRow("suffix on a folder only") << "https://h/v1.2/download" << "bin";
        // %2E%2E decodes to two dots, so no letter or digit is left after the last one and the
        // fallback is used.
        QTest::newRow("nothing left") << "https://h/v/setup.%2E%2E" << "bin";
        // Eleven characters are over the limit of eight. The suffix is replaced by the fallback as
        // a whole, not cut to "verylong".
        QTest::newRow("longer than eight") << "https://h/v/setup.verylongext" << "bin";
        // Eight is still allowed, digits count as valid characters, and upper and lower case are
        // kept.
        QTest::newRow("eight") << "https://h/v/setup.Abcdefg8" << "Abcdefg8";
    }
    void extensionFromTheUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, extension);
        QCOMPARE(safeExtension(QUrl(url), QStringLiteral("bin")), extension);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestUpdateRecords)
#include "tst_update_records.moc"
