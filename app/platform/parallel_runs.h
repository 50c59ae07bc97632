#pragma once

// Pure work cut into numbered runs (the runs of a big list reply), done on a few threads at once with the
// outcome a plain loop over the runs would have: runs are taken in order, finished in order, and the first
// run that fails is the one reported. The calling thread works too, and it never waits for a helper that
// has not started, so this is safe inside a pool job (runInBackground) however busy the pool is.
//
//   std::vector<QList<Item>> parts(runs);
//   const auto failure = forEachRunInParallel(runs, parallelRunThreads(runs),
//       [&](qsizetype run, int slot) { parts[run] = readRun(run, buffers[slot]); },
//       [&](qsizetype run) { items.append(std::move(parts[run])); });

#include <QtGlobal>

#include <exception>
#include <functional>
#include <optional>

namespace velmora {

// At most this many threads read one list: each holds a parser and a run's records.
inline constexpr int kMaxParallelRunThreads = 8;

// The threads for `runs` runs: the cores this process may use, at least 1, at most kMaxParallelRunThreads and
// never more than there are runs.
[[nodiscard]] int parallelRunThreads(qsizetype runs);

// Tests only: the threads parallelRunThreads allows (still no more than the runs); 0 restores the cores.
void setParallelRunThreadsForTests(int threads);

struct RunFailure
{
    qsizetype run = 0;
    std::exception_ptr error;
};

// Calls work(run, slot) once for every run in [0, runs), with slot in [0, threads) naming the thread (for
// buffers kept per thread), and finish(run) for each run in order, one call at a time, once it and every run
// before it have succeeded. After a run fails, no later run starts and no later finish is called. Nothing
// when every run succeeded; otherwise the lowest run that failed (every earlier run finished) and what it
// threw. An exception from finish counts as its run's failure.
[[nodiscard]] std::optional<RunFailure> forEachRunInParallel(qsizetype runs, int threads,
                                                             const std::function<void(qsizetype, int)> &work,
                                                             const std::function<void(qsizetype)> &finish);

}  // namespace velmora
