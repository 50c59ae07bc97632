#pragma once

// A server list read page by page to the total its replies state. A list that stops short of that total
// is a failure, never a silently shorter list: a page that comes empty early, or a server that sends its
// first page again (one that ignores the start it was asked for), ends the reading with an error.

#include "data/catalogue/catalogue_limits.h"
#include "data/catalogue/server_records.h"
#include "platform/errors.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

template <typename Record>
class PagedList
{
public:
    // pageSize: what a full page holds when the replies state no total (0: a reply without one is whole).
    PagedList(const char *list, qsizetype pageSize)
        : m_list(list)
        , m_pageSize(pageSize)
    {
    }

    // Takes the next page; whether there is more to ask for.
    bool take(server_records::ListPage<Record> page)
    {
        const qsizetype got = page.records.size();
        if (got > 0 && !m_records.isEmpty() && page.records.first().nativeId == m_firstId)
            throw ProgrammingError(QStringLiteral("The server sent the first page of its %1 again")
                                       .arg(QString::fromLatin1(m_list)));
        if (m_records.isEmpty() && got > 0)
            m_firstId = page.records.first().nativeId;
        m_records.append(std::move(page.records));
        checkCatalogueCount(m_records.size(), m_list);
        m_total = page.total;
        if (got == 0)
            return false;
        if (m_total)
            return m_records.size() < *m_total;
        return m_pageSize > 0 && got >= m_pageSize;
    }

    [[nodiscard]] qsizetype size() const { return m_records.size(); }
    [[nodiscard]] std::optional<qint64> total() const { return m_total; }

    // The whole list; a failure naming the source when it ended short of the total it stated.
    [[nodiscard]] QList<Record> whole(const QString &sourceName) &&
    {
        if (m_total && m_records.size() < *m_total)
            // Reading again may help: a library that changed between two pages shifts its entries.
            throw Exception(QStringLiteral("The %1 of \"%2\" ended after %3 of its %4 entries; it was not loaded.")
                                .arg(QString::fromLatin1(m_list), sourceName)
                                .arg(m_records.size())
                                .arg(*m_total));
        return std::move(m_records);
    }

private:
    const char *m_list;
    qsizetype m_pageSize;
    QList<Record> m_records;
    std::optional<qint64> m_total;
    QString m_firstId;
};

}  // namespace velmora
