// Showing a downloaded file through the desktop on the test's private session bus: the file manager's
// ShowItems, the folder opened when it is absent or refuses, and the failure when neither works.

#include "test_main.h"
#include "platform/desktop/file_reveal.h"
#include "platform/errors.h"
#include "task_wait.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDesktopServices>
#include <QTest>
#include <QUrl>

using namespace velmora;
using namespace velmora::test;

namespace {

// Nothing creates this file, so the tests rest on the path alone. The space in the folder name is
// deliberate input: it has to reach ShowItems as %20 and come back as a plain space in the folder
// URL.
const QString kFile = QStringLiteral("/tmp/velmora updates/velmora-42.AppImage");

// The freedesktop file manager, on a connection of its own.
class FakeFileManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
    QString refusal;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        // With a refusal set, the caller gets a D-Bus error and the call is not recorded.
        // sendErrorReply comes from QDBusContext and works only while a call from the bus is being
        // handled.
        if (!refusal.isEmpty()) {
            sendErrorReply(QDBusError::Failed, refusal);
            return;
        }
        shown += uris;
        // The id goes into the same list as one more entry, so a single comparison covers both
        // arguments: one URI and an empty id give two entries.
        shown += QStringLiteral("startup id: ") + startupId;
    }
};

// Stands in for the desktop's handler of file URLs.
class FolderOpener : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

}  // namespace

class TestFileReveal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus: run through tools/test.sh");
        // Qt finds the slot by its name at run time, so renaming open() would still compile but
        // break the handler.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_folders, "open");
    }
    // The handler is registered for the whole process and points at m_folders, so it goes before
    // that member is destroyed.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // Both fakes are members shared by the test functions, so whatever one test recorded or
    // refused must not reach the next.
    void init()
    {
        m_folders.opened.clear();
        m_files.shown.clear();
        m_files.refusal.clear();
    }

    void showsTheFileInTheFileManager()
    {
        QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("files"));
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &m_files,
                                       QDBusConnection::ExportAllSlots));
        // The object is registered before the name, so a caller that sees the name on the bus also
        // finds the object.
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

        auto shown = runTask(FileReveal::system()->reveal(kFile));
        QVERIFY2(shown.ok(), qPrintable(shown.message()));
        QCOMPARE(m_files.shown, (QStringList{"file:///tmp/velmora%20updates/velmora-42.AppImage", "startup id: "}));
        QVERIFY(m_folders.opened.isEmpty());

        // Refused: the folder instead.
        m_files.refusal = QStringLiteral("No window for that");
        QVERIFY(runTask(FileReveal::system()->reveal(kFile)).ok());
        QCOMPARE(m_folders.opened, QList<QUrl>{QUrl::fromLocalFile("/tmp/velmora updates")});

        // The name has to leave the bus here, because the next test counts on there being no file
        // manager.
        service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("files"));
    }

    void withoutAFileManagerOpensTheFolder()
    {
        QVERIFY(runTask(FileReveal::system()->reveal(kFile)).ok());
        QCOMPARE(m_folders.opened, QList<QUrl>{QUrl::fromLocalFile("/tmp/velmora updates")});
    }

    void neitherWorkingFailsWithTheDesktopsMessage()
    {
        // A handler that cannot be called is how the desktop says it could not open the folder.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_folders, "missing");
        auto failed = runTask(FileReveal::system()->reveal(kFile));
        // Put back before the checks: a failing QVERIFY returns at once and would leave the
        // unusable handler in place for later tests.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_folders, "open");
        QVERIFY(failed.failed());
        QVERIFY(failed.errorAs<Exception>());
        // The message has to name both the service that was tried and the file, so each is looked
        // for separately.
        QVERIFY2(failed.message().contains("org.freedesktop.FileManager1"), qPrintable(failed.message()));
        QVERIFY2(failed.message().contains(kFile), qPrintable(failed.message()));
    }

private:
    FakeFileManager m_files;
    FolderOpener m_folders;
};

VELMORA_TEST_MAIN(TestFileReveal)
#include "tst_file_reveal.moc"
