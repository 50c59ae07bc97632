#pragma once

// The standard folders. Tests redirect them all below one root so nothing touches the user's folders.

#include <QString>

#include <memory>

namespace velmora {

class Folders
{
public:
    // The system's folders for this application.
    [[nodiscard]] static std::shared_ptr<Folders> system();
    // Every folder below root ("support", "documents", "downloads", "temporary", "cache").
    [[nodiscard]] static std::shared_ptr<Folders> under(const QString &root);

    [[nodiscard]] const QString &applicationSupport() const { return m_applicationSupport; }
    [[nodiscard]] const QString &documents() const { return m_documents; }
    [[nodiscard]] const QString &downloads() const { return m_downloads; }
    [[nodiscard]] const QString &temporary() const { return m_temporary; }
    [[nodiscard]] const QString &cache() const { return m_cache; }

private:
    QString m_applicationSupport;
    QString m_documents;
    QString m_downloads;
    QString m_temporary;
    QString m_cache;
};

}  // namespace velmora
