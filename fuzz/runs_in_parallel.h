#pragma once

// For the fuzz targets of list readers: a list read in runs on several threads must give what it gives
// read a run after the other.

#include "data/live/json_list_batches.h"
#include "platform/errors.h"
#include "platform/parallel_runs.h"

#include <QString>

#include <cstdlib>
#include <utility>

namespace velmora::fuzz {

// The records, or the failure's type and words.
template <typename Read>
auto outcomeOf(Read &&read) -> std::pair<decltype(read()), QString>
{
    try {
        return {read(), QString()};
    } catch (const Exception &e) {
        return {{}, QStringLiteral("Exception: ") + e.message()};
    } catch (const ProgrammingError &e) {
        return {{}, QStringLiteral("ProgrammingError: ") + e.message()};
    }
}

// Aborts when read() in runs of runBytes on three threads differs from the same runs on one thread.
template <typename Read>
void checkRunsInParallel(qsizetype runBytes, Read &&read)
{
    setJsonListRunBytesForTests(runBytes);
    setParallelRunThreadsForTests(1);
    const auto inOrder = outcomeOf(read);
    setParallelRunThreadsForTests(3);
    const auto inParallel = outcomeOf(read);
    setParallelRunThreadsForTests(0);
    setJsonListRunBytesForTests(0);
    if (inOrder != inParallel)
        std::abort();
}

}  // namespace velmora::fuzz
