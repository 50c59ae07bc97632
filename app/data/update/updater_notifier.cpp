#include "data/update/updater_notifier.h"

#include "data/account/auth/server_url_notifier.h"
#include "data/account/sessions/session_info.h"
#include "platform/background.h"
#include "platform/errors.h"
#include "platform/failure_text.h"
#include "platform/file_names.h"
#include "platform/net/body_limit.h"
#include "platform/services.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

namespace velmora {

using namespace std::chrono_literals;

namespace {

int localBuildNumber(const PackageInfo &package)
{
    bool ok = false;
    const int build = package.buildNumber.trimmed().toInt(&ok);
    return ok ? build : 0;
}

// Hashed off the UI thread: an installer runs to hundreds of MB.
QCoro::Task<QString> fileSha256(QString path)
{
    auto hashFile = [path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!hash.addData(&file))
            throw Exception(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        return QString::fromLatin1(hash.result().toHex());
    };
    // Named first: GCC 12 frees a lambda temporary inside a co_await expression twice.
    const QString sum = co_await runInBackground("update-sha256", std::move(hashFile));
    co_return sum;
}

}  // namespace

UpdaterNotifier::UpdaterNotifier()
    : m_http({.connectTimeout = 8s, .receiveTimeout = 30s})
{
}

UpdateState UpdaterNotifier::build(Ref ref)
{
    // A rebuild keeps whatever runs: it reports into the new state.
    ref.onDispose([ref, unmounted = m_unmounted] {
        if (!ref.mounted())
            unmounted.cancel();
    });
    const std::weak_ptr<Notifier<UpdateState>> weak = weak_from_this();
    QTimer::singleShot(0, [weak] {
        const std::shared_ptr<Notifier<UpdateState>> alive = weak.lock();
        if (!alive || !alive->mounted())
            return;
        // check() keeps the notifier alive and never fails, so its task may go.
        [[maybe_unused]] QCoro::Task<> running = static_cast<UpdaterNotifier &>(*alive).check();
    });
    return UpdateState{};
}

QCoro::Task<> UpdaterNotifier::check()
{
    auto self = keepAlive();
    try {
        const Ref r = ref();
        const int local = localBuildNumber(r.read(packageInfoProvider));
        const QString server = co_await r.readAsync(serverUrlProvider);
        if (server.isEmpty() || !mounted())
            co_return;
        QString base = server;
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        const QString manifestUrl = base + QStringLiteral("/latest-") + defaultPlatform() + QStringLiteral(".json");
        RequestOptions request;
        request.cancel = m_unmounted;
        const HttpResponse reply = co_await m_http.get(manifestUrl, std::move(request));
        if (!mounted() || reply.body.trimmed().isEmpty())
            co_return;
        const UpdateManifest manifest = UpdateManifest::fromJson(reply.jsonObject());
        if (local < manifest.buildNumber)
            setState(state().copyWith({.available = manifest, .clearError = true}));
        else
            setState(UpdateState{});
    } catch (...) {
        // Nothing to offer is not worth a word to the user.
    }
}

QCoro::Task<> UpdaterNotifier::downloadAndInstall()
{
    auto self = keepAlive();
    if (!mounted() || m_downloading)
        co_return;
    const UpdateState current = state();
    if (!current.available || current.progress)
        co_return;
    const UpdateManifest manifest = *current.available;
    m_downloading = true;
    setState(current.copyWith({.progress = 0.0, .clearError = true}));

    std::optional<QString> failure;
    std::optional<QString> savedPath;
    try {
        const Ref r = ref();
        const QString folder = r.read(foldersProvider)->cache();
        const std::shared_ptr<FileReveal> reveal = r.read(fileRevealProvider);
        const QString target = QDir(folder).filePath(QStringLiteral("velmora-%1.%2")
                                                         .arg(manifest.buildNumber)
                                                         .arg(safeExtension(QUrl(manifest.url), QStringLiteral("bin"))));
        if (QFile::exists(target) && !QFile::remove(target))
            throw Exception(QStringLiteral("Cannot remove the earlier download %1").arg(target));

        const std::weak_ptr<Notifier<UpdateState>> weak = weak_from_this();
        const DownloadProgress progress = [weak](qint64 received, qint64 expected) {
            const std::shared_ptr<Notifier<UpdateState>> alive = weak.lock();
            if (expected > 0 && alive && alive->mounted())
                alive->setState(alive->state().copyWith({.progress = double(received) / double(expected)}));
        };
        RequestOptions request;
        request.maxBodyBytes = manifest.sizeBytes;
        request.cancel = m_unmounted;
        try {
            co_await m_http.download(manifest.url, target, progress, request);
        } catch (const HttpException &e) {
            if (e.failure() != HttpFailure::TooLarge)
                throw;
            throw Exception(QStringLiteral("the download is larger than the %1 the update announced")
                                .arg(describeSize(*manifest.sizeBytes)),
                            Recovery::Permanent);
        }

        bool intact = true;
        if (manifest.sha256) {
            const QString sum = co_await fileSha256(target);
            intact = sum == *manifest.sha256;
        }
        if (!intact) {
            QFile::remove(target);
            failure = QStringLiteral("Update failed: checksum mismatch");
        } else {
            try {
                co_await reveal->reveal(target);
            } catch (...) {
                // The file is there all the same: the banner says where, in place of the desktop's words.
                qInfo().noquote() << "update: the desktop could not show" << target << ":"
                                  << failureMessage(std::current_exception());
                failure = QStringLiteral("Couldn't open installer. The update was saved to %1; open it from your "
                                         "file manager to install.")
                              .arg(target);
                savedPath = target;
            }
        }
    } catch (...) {
        failure = QStringLiteral("Update failed: ")
                  + failureWords(std::current_exception(), QStringLiteral("the update"));
    }
    m_downloading = false;
    if (!mounted())
        co_return;
    if (failure)
        setState(state().copyWith({.error = failure, .savedPath = savedPath, .clearProgress = true}));
    else
        setState(state().copyWith({.launched = true, .clearProgress = true}));
}

void UpdaterNotifier::dismiss()
{
    setState(UpdateState{});
}

const NotifierProvider<UpdaterNotifier> updaterProvider({.name = "updaterProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, UpdateState);
VELMORA_INSTANTIATE_ELEMENTS(NOTIFIER, UpdaterNotifier);

}  // namespace velmora
