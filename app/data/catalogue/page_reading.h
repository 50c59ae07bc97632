#pragma once

// One page of a media-server list read into records on a worker: a library of tens of thousands of titles
// would freeze the window. A reply of another form than a JSON object fails in the words of
// kNotALibraryList, what it was going to the log under `what`; so does a reply of the wrong shape, unless
// its reader's own failure is the one to give (a season number that is no number).

#include "data/catalogue/catalogue_limits.h"
#include "data/servers/library_reply_form.h"
#include "data/servers/page_reader.h"
#include "platform/background.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <type_traits>

namespace velmora {

enum class WrongShape { isNoList, fails };

template <typename Read>
QCoro::Task<std::invoke_result_t<Read, QByteArray>> readPageOnWorker(QByteArray body, Read read, const char *job,
                                                                    QString what,
                                                                    WrongShape wrongShape = WrongShape::isNoList)
{
    requireJsonObjectReply(body, what);
    // A named task: GCC 12 destroys the captures of a lambda made inside a co_await expression twice.
    auto work = [body = std::move(body), read = std::move(read)]() mutable { return read(std::move(body)); };
    try {
        co_return co_await runInBackground(job, std::move(work));
    } catch (const CatalogueTooLarge &) {
        throw;
    } catch (const ProgrammingError &shape) {
        if (wrongShape == WrongShape::fails)
            throw;
        failNotALibraryList(what, shape.message());
    }
}

}  // namespace velmora
