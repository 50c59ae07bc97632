#include "data/recordings/recording.h"

#include "data/downloads/transfer_changes.h"
#include "platform/errors.h"
#include "platform/json_values.h"
#include "platform/stored_names.h"

#include <QJsonValue>

#include <array>

namespace velmora {

namespace {

constexpr std::array<const char *, 4> kStatusNames{"downloading", "completed", "failed", "cancelled"};

ProgrammingError badField(const char *name)
{
    return ProgrammingError(QStringLiteral("A stored recording has no valid \"%1\"").arg(QLatin1String(name)));
}

QString requiredText(const QJsonObject &json, const char *name)
{
    const QJsonValue v = json.value(QLatin1String(name));
    if (!v.isString())
        throw badField(name);
    return v.toString();
}

std::optional<QString> optionalText(const QJsonObject &json, const char *name)
{
    const QJsonValue v = json.value(QLatin1String(name));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw badField(name);
    return v.toString();
}

QDateTime requiredTime(const QJsonObject &json, const char *name)
{
    const QJsonValue v = json.value(QLatin1String(name));
    if (!v.isDouble())
        throw badField(name);
    return QDateTime::fromMSecsSinceEpoch(jsonValueAsInt(v));
}

QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

}  // namespace

QString recordingStatusName(RecordingStatus status)
{
    return storedName(kStatusNames, status);
}

RecordingStatus recordingStatusFromName(const QString &name)
{
    if (const auto status = fromStoredName<RecordingStatus>(kStatusNames, name))
        return *status;
    throw ProgrammingError(QStringLiteral("Unknown recording status \"%1\"").arg(name));
}

Recording Recording::copyWith(const Changes &changes) const
{
    Recording next = *this;
    applyTransferChanges(next, changes);
    return next;
}

Recording Recording::fromJson(const QJsonObject &json)
{
    Recording r;
    r.id = requiredText(json, "id");
    r.channelId = requiredText(json, "channelId");
    r.channelName = requiredText(json, "channelName");
    r.title = requiredText(json, "title");
    r.logo = optionalText(json, "logo");
    r.sourceUrl = requiredText(json, "sourceUrl");
    r.filePath = requiredText(json, "filePath");
    r.programmeStart = requiredTime(json, "programmeStart");
    r.programmeStop = requiredTime(json, "programmeStop");
    r.createdAt = requiredTime(json, "createdAt");
    r.status = recordingStatusFromName(requiredText(json, "status"));
    const QJsonValue bytes = json.value(QLatin1String("bytesDownloaded"));
    r.bytesDownloaded = bytes.isDouble() ? jsonValueAsInt(bytes) : 0;
    const QJsonValue total = json.value(QLatin1String("bytesTotal"));
    if (total.isDouble())
        r.bytesTotal = jsonValueAsInt(total);
    else if (!total.isUndefined() && !total.isNull())
        throw badField("bytesTotal");
    r.error = optionalText(json, "error");
    return r;
}

QJsonObject Recording::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("channelId"), channelId},
        {QStringLiteral("channelName"), channelName},
        {QStringLiteral("title"), title},
        {QStringLiteral("logo"), orNull(logo)},
        {QStringLiteral("sourceUrl"), sourceUrl},
        {QStringLiteral("filePath"), filePath},
        {QStringLiteral("programmeStart"), programmeStart.toMSecsSinceEpoch()},
        {QStringLiteral("programmeStop"), programmeStop.toMSecsSinceEpoch()},
        {QStringLiteral("createdAt"), createdAt.toMSecsSinceEpoch()},
        {QStringLiteral("status"), recordingStatusName(status)},
        {QStringLiteral("bytesDownloaded"), bytesDownloaded},
        {QStringLiteral("bytesTotal"), bytesTotal ? QJsonValue(*bytesTotal) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("error"), orNull(error)},
    };
}

const JsonOrder &Recording::jsonOrder()
{
    static const JsonOrder order{"id", "channelId", "channelName", "title", "logo", "sourceUrl", "filePath",
                                 "programmeStart", "programmeStop", "createdAt", "status", "bytesDownloaded",
                                 "bytesTotal", "error"};
    return order;
}

QString recordingItemWords()
{
    return QStringLiteral("this programme");
}

}  // namespace velmora
