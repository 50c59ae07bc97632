/*
 * Saves an export's text as one file and reports where it went.
 */
#include "data/export/export_file.h"

#include <QDir>
#include <QSaveFile>

namespace velmora {

std::optional<QString> writeExportFile(const Folders &folders, const QString &fileName, const QString &text)
{
    const QString folder = !folders.downloads().isEmpty() ? folders.downloads() : folders.documents();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return std::nullopt;
    const QString path = QDir(folder).filePath(fileName);
    // QSaveFile writes to a temporary file that replaces the target only on commit, so a failed
    // write leaves an earlier export intact.
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return std::nullopt;
    return path;
}

}  // namespace velmora
