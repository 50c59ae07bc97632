#include "data/downloads/download.h"

#include "data/downloads/transfer_changes.h"
#include "data/player/item_kind.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/json_values.h"
#include "platform/stored_names.h"

#include <QDir>
#include <QJsonValue>

#include <array>

namespace velmora {

namespace {

constexpr std::array<const char *, 5> kDownloadStatusNames{"queued", "downloading", "completed", "failed", "cancelled"};

QString storedDownloadText(const QJsonObject &json, const char *name)
{
    const QJsonValue v = json.value(QLatin1String(name));
    if (!v.isString())
        throw ProgrammingError(QStringLiteral("A stored download has no valid \"%1\"").arg(QLatin1String(name)));
    return v.toString();
}

std::optional<QString> storedDownloadOptionalText(const QJsonObject &json, const char *name)
{
    const QJsonValue v = json.value(QLatin1String(name));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

std::optional<qint64> storedDownloadOptionalInt(const QJsonObject &json, const char *name)
{
    const QJsonValue v = json.value(QLatin1String(name));
    if (!v.isDouble())
        return std::nullopt;
    if (const std::optional<qint64> number = jsonValueAsFittingInt(v))
        return number;
    throw ProgrammingError(QStringLiteral("A stored download has no valid \"%1\"").arg(QLatin1String(name)));
}

template<typename T>
QJsonValue downloadValueOrNull(const std::optional<T> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

bool keptInDownloadName(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'.'
        || u == u'_' || u == u'-';
}

}  // namespace

QString downloadStatusName(DownloadStatus status)
{
    return storedName(kDownloadStatusNames, status);
}

DownloadStatus downloadStatusFromName(const QString &name)
{
    return fromStoredName<DownloadStatus>(kDownloadStatusNames, name).value_or(DownloadStatus::queued);
}

Download Download::copyWith(const Changes &changes) const
{
    Download next = *this;
    applyTransferChanges(next, changes);
    if (changes.updatedAtMs)
        next.updatedAtMs = *changes.updatedAtMs;
    return next;
}

Download Download::fromJson(const QJsonObject &json, qint64 nowMs)
{
    Download d;
    d.id = storedDownloadText(json, "id");
    d.title = storedDownloadText(json, "title");
    d.poster = storedDownloadOptionalText(json, "poster");
    d.url = storedDownloadText(json, "url");
    d.filePath = storedDownloadText(json, "filePath");
    d.status = downloadStatusFromName(json.value(QLatin1String("status")).toString());
    d.bytesDownloaded = storedDownloadOptionalInt(json, "bytesDownloaded").value_or(0);
    d.bytesTotal = storedDownloadOptionalInt(json, "bytesTotal");
    d.error = storedDownloadOptionalText(json, "error");
    d.updatedAtMs = storedDownloadOptionalInt(json, "updatedAtMs").value_or(nowMs);
    d.autoDownloaded = json.value(QLatin1String("autoDownloaded")).toBool(false);
    return d;
}

QJsonObject Download::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("poster"), downloadValueOrNull(poster)},
        {QStringLiteral("url"), url},
        {QStringLiteral("filePath"), filePath},
        {QStringLiteral("status"), downloadStatusName(status)},
        {QStringLiteral("bytesDownloaded"), bytesDownloaded},
        {QStringLiteral("bytesTotal"), downloadValueOrNull(bytesTotal)},
        {QStringLiteral("error"), downloadValueOrNull(error)},
        {QStringLiteral("updatedAtMs"), updatedAtMs},
        {QStringLiteral("autoDownloaded"), autoDownloaded},
    };
}

const JsonOrder &Download::jsonOrder()
{
    static const JsonOrder order{"id", "title", "poster", "url", "filePath", "status",
                                 "bytesDownloaded", "bytesTotal", "error", "updatedAtMs", "autoDownloaded"};
    return order;
}

QString safeDownloadId(const QString &id)
{
    QString safe = id;
    for (QChar &c : safe)
        if (!keptInDownloadName(c))
            c = u'_';
    return safe;
}

QString downloadFilePath(const QString &folder, const QString &id, const QString &extension)
{
    QString name = safeDownloadId(id);
    // "." and ".." are kept characters, but no file may be named by them alone.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_") + name;
    return QDir(folder).filePath(name + QLatin1Char('.') + safeExtension(extension, QStringLiteral("mp4")));
}

QString downloadItemWords(const QString &id)
{
    return isEpisodeId(id) ? QStringLiteral("this episode") : QStringLiteral("this film");
}

}  // namespace velmora
