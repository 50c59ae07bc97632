#pragma once

// Reading a paged list through to its end, a page at a time; the rule of where it ends is PagedList's.
// Apart from list_pages.h, so that the readers of single pages need no coroutine headers.

#include "data/servers/list_pages.h"
#include "platform/errors.h"

#include <QCoroTask>

#include <functional>

namespace velmora::paging {

// Reads list from its start on: fetch(start) gives the page that begins there; afterPage (which may throw)
// is told of every page but the last.
template <typename Record, typename Fetch>
QCoro::Task<QList<Record>> readPages(PagedList<Record> list, Fetch fetch, OnPageFailure onFailure = OnPageFailure::fail,
                                     std::function<void(const PagedList<Record> &)> afterPage = {})
{
    for (;;) {
        ListPage<Record> page;
        try {
            page = co_await fetch(list.size());
        } catch (const Exception &e) {
            if (onFailure == OnPageFailure::fail || list.size() == 0)
                throw;
            logCutShort(list.what(), list.size(), e.message());
            break;
        } catch (const ProgrammingError &e) {
            if (onFailure == OnPageFailure::fail || list.size() == 0)
                throw;
            logCutShort(list.what(), list.size(), e.message());
            break;
        }
        if (!list.take(std::move(page)))
            break;
        if (afterPage)
            afterPage(list);
    }
    co_return std::move(list).whole();
}

}  // namespace velmora::paging
