/*
 * Fills the paths of a Folders, either from the system's standard locations or as fixed names
 * below one root. Neither way creates a directory, so whoever writes there must make it first.
 */
#include "platform/folders.h"

#include <QDir>
#include <QStandardPaths>

namespace velmora {

std::shared_ptr<Folders> Folders::system()
{
    auto folders = std::make_shared<Folders>();
    // An application's data and cache locations usually include its name, so set that before this
    // call.
    folders->m_applicationSupport = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    folders->m_documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    folders->m_downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    folders->m_temporary = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    folders->m_cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return folders;
}

std::shared_ptr<Folders> Folders::under(const QString &root)
{
    // A relative root gives relative paths, which follow the working directory.
    const QDir dir(root);
    auto folders = std::make_shared<Folders>();
    folders->m_applicationSupport = dir.filePath(QStringLiteral("support"));
    folders->m_documents = dir.filePath(QStringLiteral("documents"));
    folders->m_downloads = dir.filePath(QStringLiteral("downloads"));
    folders->m_temporary = dir.filePath(QStringLiteral("temporary"));
    folders->m_cache = dir.filePath(QStringLiteral("cache"));
    return folders;
}

}  // namespace velmora
