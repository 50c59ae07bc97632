#include "data/recordings/recording_files.h"

#include <QDir>
#include <QRegularExpression>

namespace velmora {

namespace {

bool keeps(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-'
        || u == u'_' || u == u'.' || u == u' ';
}

// FNV-1a over the UTF-8 bytes: stable across runs and builds, unlike qHash.
quint32 stableHash(const QString &text)
{
    quint32 hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

QString safeRecordingTitle(const QString &title)
{
    QString kept;
    kept.reserve(title.size());
    for (const QChar c : title)
        if (keeps(c))
            kept.append(c);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString safe = kept.trimmed().replace(blanks, QStringLiteral("_"));
    if (safe.size() > kMaxSafeTitleLength)
        safe.truncate(kMaxSafeTitleLength);
    return safe;
}

QString recordingFilePath(const QString &folder, const QString &id, const QString &title)
{
    return QDir(folder).filePath(id + QLatin1Char('_') + safeRecordingTitle(title) + QStringLiteral(".ts"));
}

QString recordingId(qint64 epochMs, const QString &channelId)
{
    return QString::number(epochMs) + QLatin1Char('_') + QString::number(stableHash(channelId), 16);
}

}  // namespace velmora
