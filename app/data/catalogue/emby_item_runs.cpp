#include "data/catalogue/emby_item_runs.h"

#include "data/live/json_list_batches.h"

#include <string_view>
#include <utility>

namespace velmora::server_records {

// Named, as sources are compiled in batches and file-local names must not meet.
namespace emby_item_runs {

using namespace server_json;

constexpr qsizetype kRunBytes = 1 << 20;

// Where the list lies in the reply ('[' to past ']') and its runs, their offsets from the list's start.
struct ItemRuns
{
    qsizetype begin = 0;
    qsizetype end = 0;
    JsonListBatches batches;
};

const char *skipBlanks(const char *p, const char *end)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
        ++p;
    return p;
}

// The runs of a big list when the reply opens with it, as Emby and Jellyfin write their replies; nothing
// for any other reply, which is then parsed whole. The list ends at the reply's last ']' when what follows
// holds none (the counts after it); the splitter refuses any other end, since the text between the list's
// true end and that ']' is no blank.
std::optional<ItemRuns> itemRuns(const QByteArray &text)
{
    constexpr std::string_view kItemsKey = "\"Items\"";
    if (text.size() < 2 * kRunBytes)
        return std::nullopt;
    const char *const data = text.constData();
    const char *const end = data + text.size();
    const char *p = skipBlanks(data, end);
    if (p == end || *p != '{')
        return std::nullopt;
    p = skipBlanks(p + 1, end);
    if (std::string_view(p, std::size_t(end - p)).substr(0, kItemsKey.size()) != kItemsKey)
        return std::nullopt;
    p = skipBlanks(p + kItemsKey.size(), end);
    if (p == end || *p != ':')
        return std::nullopt;
    p = skipBlanks(p + 1, end);
    const qsizetype begin = p - data;
    const qsizetype last = text.lastIndexOf(']');
    if (p == end || *p != '[' || last < begin)
        return std::nullopt;
    std::optional<JsonListBatches> batches = splitJsonList(QByteArrayView(text).sliced(begin, last + 1 - begin), kRunBytes);
    if (!batches || batches->slices.size() < 2)
        return std::nullopt;
    return ItemRuns{begin, last + 1, std::move(*batches)};
}

void visitObjects(Reader &reader, sj::value list, const QString &missing, const EmbyItemVisitor &onItem)
{
    if (!forEachObject(reader, list, [&](sj::object &object) { onItem(reader, object); }))
        throw WrongShape{missing};
}

// Puts "[" before and "]" after one run in the reply itself, so that the run is parsed where it lies, and
// the bytes back as they were when done: a failure is then found again in the whole reply as it came.
class RunInPlace
{
public:
    RunInPlace(QByteArray &text, qsizetype offset, qsizetype length)
        : m_before(text.data() + offset - 1)
        , m_after(text.data() + offset + length)
        , m_beforeWas(*m_before)
        , m_afterWas(*m_after)
    {
        *m_before = '[';
        *m_after = ']';
    }
    RunInPlace(const RunInPlace &) = delete;
    RunInPlace &operator=(const RunInPlace &) = delete;
    ~RunInPlace()
    {
        *m_before = m_beforeWas;
        *m_after = m_afterWas;
    }

    [[nodiscard]] const char *begin() const { return m_before; }
    [[nodiscard]] std::size_t size() const { return std::size_t(m_after + 1 - m_before); }

private:
    char *m_before;
    char *m_after;
    char m_beforeWas;
    char m_afterWas;
};

void readRuns(QByteArray &text, const ItemRuns &runs, const QString &missing, const EmbyItemVisitor &onItem)
{
    // The parser reads a little past the end of each run: the rest of the reply, or this room after it.
    // The runs are written in place: a shared reply is copied first, which leaves it no room.
    text.detach();
    if (text.capacity() - text.size() < qsizetype(simdjson::SIMDJSON_PADDING))
        text.reserve(text.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    const char *const data = text.data();
    const std::size_t room = std::size_t(text.capacity());
    sj::parser parser;
    for (const auto &[offset, length] : runs.batches.slices) {
        const RunInPlace run(text, runs.begin + offset, length);
        Reader reader(run.begin(), run.size(), room - std::size_t(run.begin() - data), parser);
        sj::value list;
        reader.check(reader.document().get_value().get(list));
        visitObjects(reader, list, missing, onItem);
        reader.expectEnd();
    }
}

void readWhole(QByteArray &text, const QString &missing, const EmbyItemVisitor &onItem)
{
    Reader reader(text);
    sj::object root = rootObject(reader, missing);
    readMember(reader, root, "Items", missing, [&](sj::value items) { visitObjects(reader, items, missing, onItem); });
    reader.expectEnd();
}

// The reply with its list left out ("[]" in its place) is read whole: its first "Items" is the list, read
// in runs where it stands; any later one is read as it is.
void readAroundRuns(QByteArray &text, const ItemRuns &runs, const QString &missing,
                    const EmbyItemVisitor &onItem)
{
    QByteArray around;
    around.reserve(text.size() - (runs.end - runs.begin) + 2 + qsizetype(simdjson::SIMDJSON_PADDING));
    around.append(QByteArrayView(text).first(runs.begin)).append("[]").append(QByteArrayView(text).sliced(runs.end));
    Reader reader(around);
    sj::object root = rootObject(reader, missing);
    bool inRuns = true;
    readMember(reader, root, "Items", missing, [&](sj::value items) {
        if (std::exchange(inRuns, false)) {
            reader.skip(items);
            readRuns(text, runs, missing, onItem);
        } else {
            visitObjects(reader, items, missing, onItem);
        }
    });
    reader.expectEnd();
}

}  // namespace emby_item_runs

void forEachEmbyItem(QByteArray &text, const QString &missing, const EmbyItemVisitor &onItem)
{
    if (const std::optional<emby_item_runs::ItemRuns> runs = emby_item_runs::itemRuns(text))
        emby_item_runs::readAroundRuns(text, *runs, missing, onItem);
    else
        emby_item_runs::readWhole(text, missing, onItem);
}

}  // namespace velmora::server_records
