#pragma once

// How big one source's film or series list may grow. The byte caps bound a download, not what it becomes:
// past this many entries a list is refused instead of filling the memory.

#include "platform/errors.h"

#include <QString>

namespace velmora {

inline constexpr qsizetype kMaxCatalogueEntries = 2'000'000;

// Thrown by the list mappings, which do not know the source's name; the loader names it.
class CatalogueTooLarge : public ProgrammingError
{
public:
    explicit CatalogueTooLarge(QString list)
        : ProgrammingError(QStringLiteral("The %1 holds more than %2 entries").arg(list).arg(kMaxCatalogueEntries))
        , m_list(std::move(list))
    {
    }
    [[nodiscard]] QString messageFor(const QString &sourceName) const
    {
        return QStringLiteral("The %1 of \"%2\" holds more than %3 entries; it was not loaded.")
            .arg(m_list, sourceName)
            .arg(kMaxCatalogueEntries);
    }

private:
    QString m_list;
};

// Throws once a list's count passes the limit.
inline void checkCatalogueCount(qsizetype count, const char *list)
{
    if (count > kMaxCatalogueEntries)
        throw CatalogueTooLarge(QString::fromLatin1(list));
}

}  // namespace velmora
