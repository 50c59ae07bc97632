#pragma once

// Media-server lists read page after page. A reply states how many entries the whole list holds, but real
// servers state too many (Jellyfin 10.11 a few more than it sends), too few (older releases one fewer) or
// none (lists by name state 0), and some send fewer per reply than were asked for, whatever was asked. So
// the stated total is a hint for progress, never the end: a list ends at a page that comes back empty, at a
// page shorter than those before it once the stated total is read, or at a page that repeats the one
// before it (a server that ignores where a page starts). A list that ends may cost one request more than
// the total promised; what arrived is the list, and a total that disagrees with it goes to the log.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>

namespace velmora::paging {

// Past this many entries a list is no list a server means to send whole: reading stops there.
inline constexpr qsizetype kMaxPagedEntries = 2'000'000;

// One reply of a paged list: its entries, and the count of the whole list it states (none when absent or
// no count).
template <typename Record>
struct ListPage
{
    QList<Record> records;
    std::optional<qint64> total;
};

// What tells two entries apart: a record's server id, a JSON item's id field.
template <typename Record>
QString nativeIdOf(const Record &record)
{
    return record.nativeId;
}

// The key an Emby or Jellyfin item ("Id") or a Plex item ("ratingKey") goes by.
[[nodiscard]] QString itemKeyOf(const QJsonObject &item);

void logTotalMismatch(const QString &what, qsizetype arrived, qint64 stated);
void logRepeatedPage(const QString &what, qsizetype arrived);
void logCutShort(const QString &what, qsizetype arrived, const QString &why);

template <typename Record>
class PagedList
{
public:
    using KeyOf = std::function<QString(const Record &)>;

    // what names the list in the log ("the film list of \"Home\"").
    explicit PagedList(QString what, KeyOf keyOf = nativeIdOf<Record>)
        : m_what(std::move(what))
        , m_keyOf(std::move(keyOf))
    {
    }

    // Takes the next page; whether to ask for the one after it (from size()).
    bool take(ListPage<Record> page)
    {
        const qsizetype got = page.records.size();
        if (page.total)
            m_total = std::max<qint64>(*page.total, 0);
        if (got == 0)
            return false;
        const QString first = m_keyOf(page.records.first());
        const QString last = m_keyOf(page.records.last());
        if (m_pages > 0 && got == m_lastSize && !first.isEmpty() && first == m_lastFirst && last == m_lastLast) {
            m_repeated = true;
            return false;
        }
        const bool shorter = m_pages > 0 && got < m_largest;
        ++m_pages;
        m_largest = std::max(m_largest, got);
        m_lastSize = got;
        m_lastFirst = first;
        m_lastLast = last;
        m_records.append(std::move(page.records));
        if (m_records.size() > kMaxPagedEntries)
            return false;
        return !(shorter && m_records.size() >= m_total.value_or(0));
    }

    [[nodiscard]] qsizetype size() const { return m_records.size(); }
    [[nodiscard]] const QString &what() const { return m_what; }
    // The stated total while it is not below what came, for progress; none otherwise.
    [[nodiscard]] std::optional<qsizetype> progressTotal() const
    {
        if (!m_total || *m_total < m_records.size())
            return std::nullopt;
        return qsizetype(*m_total);
    }

    // Everything that arrived, in the server's order.
    [[nodiscard]] QList<Record> whole() &&
    {
        if (m_repeated)
            logRepeatedPage(m_what, m_records.size());
        if (m_total && *m_total != m_records.size())
            logTotalMismatch(m_what, m_records.size(), *m_total);
        return std::move(m_records);
    }

private:
    QString m_what;
    KeyOf m_keyOf;
    QList<Record> m_records;
    std::optional<qint64> m_total;
    qsizetype m_pages = 0;
    qsizetype m_largest = 0;
    qsizetype m_lastSize = 0;
    QString m_lastFirst;
    QString m_lastLast;
    bool m_repeated = false;
};

// What a failing page does to its list: fails it, or (a supplementary list) ends it with what came, logged.
// A failing first page always fails.
enum class OnPageFailure { fail, keepWhatCame };

}  // namespace velmora::paging
