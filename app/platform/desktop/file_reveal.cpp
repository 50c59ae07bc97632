#include "platform/desktop/file_reveal.h"

#include "platform/errors.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace velmora {

namespace {

// A file manager started by the call itself may take a while to answer.
constexpr int kFileManagerTimeoutMs = 15'000;

// Empty when the file manager showed the file; else why not.
QCoro::Task<QString> showInFileManager(QString filePath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return QStringLiteral("no session bus (%1)").arg(bus.lastError().message());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded)} << QString();
    const auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call, kFileManagerTimeoutMs));
    if (!watcher->isFinished())
        co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<> reply = *watcher;
    if (reply.isError())
        co_return reply.error().message();
    co_return QString();
}

class DesktopFileReveal final : public FileReveal
{
public:
    QCoro::Task<> reveal(QString filePath) override
    {
        const QString fileManagerFailure = co_await showInFileManager(filePath);
        if (fileManagerFailure.isEmpty())
            co_return;
        // Without a file manager service, the folder at least: the user finds the file in it.
        const QString folder = QFileInfo(filePath).absolutePath();
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            co_return;
        throw Exception(QStringLiteral("The file manager could not show %1 (%2), and the desktop could not open "
                                       "its folder")
                            .arg(filePath, fileManagerFailure));
    }
};

}  // namespace

std::shared_ptr<FileReveal> FileReveal::system()
{
    return std::make_shared<DesktopFileReveal>();
}

}  // namespace velmora
