#include "data/catalogue/emby_item_runs.h"

#include "data/live/json_list_batches.h"
#include "platform/parallel_runs.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

namespace velmora::server_records {
inline namespace VELMORA_JSON_KERNEL_NS {

// Named, as sources are compiled in batches and file-local names must not meet.
namespace emby_item_runs {

using namespace server_json;

// Where the list lies in the reply ('[' to past ']') and its runs, their offsets from the list's start.
struct ItemRuns
{
    qsizetype begin = 0;
    qsizetype end = 0;
    JsonListBatches batches;
};

// The runs of a big list when the reply opens with it, as Emby and Jellyfin write their replies; nothing
// for any other reply, which is then parsed whole. The list ends at the reply's last ']' when what follows
// holds none (the counts after it); the splitter refuses any other end, since the text between the list's
// true end and that ']' is no blank.
std::optional<ItemRuns> itemRuns(const QByteArray &text)
{
    constexpr std::string_view kItemsKey = "\"Items\"";
    const qsizetype runBytes = jsonListRunBytes();
    if (text.size() < 2 * runBytes)
        return std::nullopt;
    const char *const data = text.constData();
    const char *const end = data + text.size();
    const char *p = skipJsonSpace(data, end);
    if (p == end || *p != '{')
        return std::nullopt;
    p = skipJsonSpace(p + 1, end);
    if (std::string_view(p, std::size_t(end - p)).substr(0, kItemsKey.size()) != kItemsKey)
        return std::nullopt;
    p = skipJsonSpace(p + kItemsKey.size(), end);
    if (p == end || *p != ':')
        return std::nullopt;
    p = skipJsonSpace(p + 1, end);
    const qsizetype begin = p - data;
    const qsizetype last = text.lastIndexOf(']');
    if (p == end || *p != '[' || last < begin)
        return std::nullopt;
    std::optional<JsonListBatches> batches = splitJsonList(QByteArrayView(text).sliced(begin, last + 1 - begin), runBytes);
    if (!batches || batches->slices.size() < 2)
        return std::nullopt;
    return ItemRuns{begin, last + 1, std::move(*batches)};
}

template <typename OnItem>
void visitObjects(Reader &reader, sj::value list, const QString &missing, OnItem &&onItem)
{
    if (!forEachObject(reader, list, [&](sj::object &object) { onItem(reader, object); }))
        throw WrongShape{missing};
}

// Each run is copied out as a list of its own: runs read at once must not write into the reply they share.
void readRuns(const QByteArray &text, const ItemRuns &runs, const QString &missing, int maxThreads,
              const EmbyItemReading &reading)
{
    const JsonListBatches &batches = runs.batches;
    const int threads = std::max(1, std::min(maxThreads, parallelRunThreads(batches.slices.size())));
    reading.beginRuns(batches, threads);
    const auto readRun = [&](Reader &reader, qsizetype run, int slot) {
        sj::value list;
        reader.check(reader.document().get_value().get(list));
        visitObjects(reader, list, missing,
                     [&](Reader &itemReader, sj::object &object) { reading.runItem(run, slot, itemReader, object); });
        reader.expectEnd();
    };
    if (const std::optional<RunFailure> failure =
            readRunDocuments(text, runs.begin, batches, threads, readRun, [](qsizetype) {}))
        std::rethrow_exception(failure->error);
}

// The reply's first "Items" member to onItems and any later one as it is, the total to the reading;
// every other member is skipped. WrongShape with `missing` without an "Items" member.
template <typename OnFirstItems>
void readListMembers(Reader &reader, sj::object &root, const QString &missing, const EmbyItemReading &reading,
                     OnFirstItems &&onFirstItems)
{
    bool found = false;
    forEachMember(reader, root, [&](std::string_view name, sj::value value) {
        if (name == "Items") {
            if (std::exchange(found, true))
                visitObjects(reader, value, missing, reading.item);
            else
                onFirstItems(value);
        } else if (name == "TotalRecordCount" && reading.total) {
            if (const std::optional<qint64> total = count(reader, value))
                reading.total(*total);
        } else {
            reader.skip(value);
        }
    });
    if (!found)
        throw WrongShape{missing};
}

void readWhole(QByteArray &text, const QString &missing, const EmbyItemReading &reading)
{
    Reader reader(text);
    sj::object root = rootObject(reader, missing);
    readListMembers(reader, root, missing, reading,
                    [&](sj::value items) { visitObjects(reader, items, missing, reading.item); });
    reader.expectEnd();
}

// The reply with its list left out ("[]" in its place) is read whole: its first "Items" is the list, read
// in runs from the reply itself; any later one is read as it is.
void readAroundRuns(QByteArray &text, const ItemRuns &runs, const QString &missing, int maxThreads,
                    const EmbyItemReading &reading)
{
    QByteArray around;
    around.reserve(text.size() - (runs.end - runs.begin) + 2 + qsizetype(simdjson::SIMDJSON_PADDING));
    around.append(QByteArrayView(text).first(runs.begin)).append("[]").append(QByteArrayView(text).sliced(runs.end));
    Reader reader(around);
    sj::object root = rootObject(reader, missing);
    readListMembers(reader, root, missing, reading, [&](sj::value items) {
        reader.skip(items);
        readRuns(text, runs, missing, maxThreads, reading);
    });
    reader.expectEnd();
}

}  // namespace emby_item_runs

void readEmbyItems(QByteArray &text, const QString &missing, int maxThreads, const EmbyItemReading &reading)
{
    if (const std::optional<emby_item_runs::ItemRuns> runs = emby_item_runs::itemRuns(text))
        emby_item_runs::readAroundRuns(text, *runs, missing, maxThreads, reading);
    else
        emby_item_runs::readWhole(text, missing, reading);
}

void forEachEmbyItem(QByteArray &text, const QString &missing, const EmbyItemVisitor &onItem,
                     const std::function<void(qint64)> &onTotal)
{
    EmbyItemReading reading;
    reading.total = onTotal;
    reading.item = onItem;
    reading.beginRuns = [](const JsonListBatches &, int) {};
    reading.runItem = [&](qsizetype, int, server_json::Reader &reader, server_json::sj::object &object) {
        onItem(reader, object);
    };
    readEmbyItems(text, missing, 1, reading);
}

}  // namespace VELMORA_JSON_KERNEL_NS
}  // namespace velmora::server_records
