/*
 * Reads one entry of the sessions list into a SessionInfo and supplies the words with which this
 * machine describes itself. Times go through localTime(), where an unreadable one becomes none
 * instead of failing the entry.
 */
#include "data/account/sessions/session_info.h"

#include "data/account/auth/account_record.h"
#include "data/account/records/server_time.h"
#include "platform/install_id.h"
#include "platform/package_info.h"

#include <QHostInfo>

namespace velmora {

namespace {

std::optional<QDateTime> localTime(const QJsonObject &json, const QString &field)
{
    const std::optional<qint64> ms = parseServerTime(recordText(json, field).trimmed());
    if (!ms)
        return std::nullopt;
    // The instant stays the same and only the zone changes: 10:00Z reads as 12:00 on a machine at
    // UTC+2.
    return QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime();
}

}  // namespace

SessionInfo SessionInfo::fromJson(const QJsonObject &json)
{
    // The values are matched to the members by position, so they must follow the order in the
    // struct; two swapped texts or times would still compile.
    return SessionInfo{recordText(json, QStringLiteral("id")),
                       recordText(json, QStringLiteral("device_label")),
                       recordText(json, QStringLiteral("platform")),
                       recordText(json, QStringLiteral("app_version")),
                       localTime(json, QStringLiteral("last_seen")),
                       localTime(json, QStringLiteral("created")),
                       localTime(json, QStringLiteral("revoked_at")),
                       recordBool(json, QStringLiteral("current")),
                       recordText(json, QStringLiteral("device_id"))};
}

bool SessionInfo::isThisDevice() const
{
    // Without the check for an empty id, an entry that carries none would match an install whose
    // own id is empty.
    return current || (!deviceId.isEmpty() && deviceId == installId());
}

QString currentAppVersion()
{
    const PackageInfo info = PackageInfo::current();
    // The version alone decides: 1.2.0 with build 45 gives "1.2.0+45".
    if (info.version.isEmpty())
        return QStringLiteral("?");
    return info.version + QLatin1Char('+') + info.buildNumber;
}

QString platformMachineWord()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("Mac");
#else
    return QStringLiteral("Linux");
#endif
}

QString defaultDeviceLabel()
{
    const QString host = QHostInfo::localHostName();
    return host.isEmpty() ? platformMachineWord() : host;
}

QString defaultPlatform()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

}  // namespace velmora
