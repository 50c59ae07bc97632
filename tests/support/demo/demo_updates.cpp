/*
 * Offers an update from two servers: the manifest is a route on the demo server, while the
 * installer it links to comes from the https server this object owns. The download works only as
 * long as the object lives.
 */
#include "demo_updates.h"

#include "data/account/sessions/session_info.h"
#include "platform/package_info.h"

#include <QJsonObject>

namespace velmora::demo {

namespace {

using test::CapturedRequest;
using test::FakeReply;

// Used for both the manifest's size and the body, so the two agree.
constexpr qsizetype kInstallerBytes = 6 * 1024 * 1024;
constexpr qsizetype kUpdatePieceBytes = 64 * 1024;

}  // namespace

DemoUpdates::DemoUpdates(test::FakeServer &http)
{
    const PackageInfo package = PackageInfo::current();
    const int next = package.buildNumber.toInt() + 1;
    const QString file = QStringLiteral("/downloads/velmorane-%1.AppImage").arg(next);
    const QJsonObject manifest{{"buildNumber", next},
                               {"versionName", package.version + QStringLiteral(" (demo)")},
                               {"url", m_downloads.url(file)},
                               {"sizeBytes", kInstallerBytes},
                               {"notes", QStringLiteral("A faster programme guide and steadier catch-up.")}};
    http.on("GET", QStringLiteral("/latest-") + defaultPlatform() + QStringLiteral(".json"), FakeReply::json(manifest));
    // 6 MiB in 64 KiB pieces makes 96 pieces, about 6 seconds at 60 ms each.
    m_downloads.on("GET", file,
                   FakeReply::text(QByteArray(kInstallerBytes, 'v'), 200, "application/octet-stream")
                       .streamed(kUpdatePieceBytes, std::chrono::milliseconds(60)));
}

}  // namespace velmora::demo
