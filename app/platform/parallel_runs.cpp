/*
 * Threads claim run numbers from one atomic counter, do the work outside the lock and record the
 * outcome under it; the thread that closes a gap also calls finish for the runs that became ready.
 * The caller goes through the same loop as its pool helpers, then closes the shared state and
 * waits for those helpers that had entered. The lowest failed run stops later claims and finishes,
 * and its exception is what the caller gets back.
 */
#include "platform/parallel_runs.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace velmora {

namespace {

std::atomic<int> s_threadsForTests{0};

// What the caller and its helpers share. A helper that starts after the caller is done finds it closed and
// leaves at once, so it outlives the caller's work and finish safely.
struct Shared
{
    using Work = std::function<void(qsizetype, int)>;
    using Finish = std::function<void(qsizetype)>;

    Shared(qsizetype runCount, const Work &runWork, const Finish &runFinish)
        : runs(runCount)
        , work(&runWork)
        , finish(&runFinish)
        , succeeded(std::size_t(runCount), false)
    {
    }

    const qsizetype runs;
    // Borrowed from the caller's arguments, which stay valid because the caller returns only after
    // the active helpers are done.
    const Work *const work;
    const Finish *const finish;
    std::atomic<qsizetype> next{0};

    std::mutex mutex;
    std::condition_variable idle;
    bool closed = false;
    int active = 0;
    int nextSlot = 1;  // the caller's is 0
    std::vector<bool> succeeded;
    qsizetype finished = 0;
    // The maximum stands for no failure, so every real run number compares below it.
    qsizetype failedRun = std::numeric_limits<qsizetype>::max();
    std::exception_ptr error;

    void failed(qsizetype run, std::exception_ptr thrown)
    {
        // Failures may arrive out of order: run 3 failing after run 5 replaces it, while run 5
        // failing after run 3 changes nothing.
        if (run < failedRun) {
            failedRun = run;
            error = std::move(thrown);
        }
    }

    // Finishes the runs that now follow the finished ones without a gap; under the lock, so in order.
    void finishReady()
    {
        // With runs 0 and 2 done this stops after 0; the thread that then completes run 1 finishes
        // both 1 and 2.
        while (finished < runs && finished < failedRun && succeeded[std::size_t(finished)]) {
            try {
                (*finish)(finished);
            } catch (...) {
                failed(finished, std::current_exception());
                return;
            }
            ++finished;
        }
    }

    void workLoop(int slot)
    {
        for (;;) {
            const qsizetype run = next.fetch_add(1);
            if (run >= runs)
                return;
            {
                const std::lock_guard lock(mutex);
                // A thread's claims only rise, so once one lies past the failure its later ones
                // would too and it can leave. Runs below the failure still go ahead, since one of
                // them may fail and become the run to report.
                if (run > failedRun)
                    return;
            }
            std::exception_ptr thrown;
            try {
                (*work)(run, slot);
            } catch (...) {
                thrown = std::current_exception();
            }
            const std::lock_guard lock(mutex);
            if (thrown) {
                failed(run, std::move(thrown));
                continue;
            }
            succeeded[std::size_t(run)] = true;
            finishReady();
        }
    }
};

}  // namespace

int parallelRunThreads(qsizetype runs)
{
    const int wanted = s_threadsForTests.load();
    // The lower bound also covers an ideal count below 1. With 8 threads allowed, 3 runs give 3
    // and 0 runs give 1.
    const int threads = std::clamp(wanted > 0 ? wanted : QThread::idealThreadCount(), 1, kMaxParallelRunThreads);
    return int(std::clamp<qsizetype>(runs, 1, threads));
}

void setParallelRunThreadsForTests(int threads)
{
    s_threadsForTests.store(std::max(threads, 0));
}

std::optional<RunFailure> forEachRunInParallel(qsizetype runs, int threads,
                                               const std::function<void(qsizetype, int)> &work,
                                               const std::function<void(qsizetype)> &finish)
{
    if (runs <= 0)
        return std::nullopt;
    const auto shared = std::make_shared<Shared>(runs, work, finish);
    // Starts at 1 because the caller is itself a thread: 4 threads for 10 runs queue 3 helpers.
    for (int helper = 1; helper < std::min<qsizetype>(threads, runs); ++helper) {
        QThreadPool::globalInstance()->start([shared] {
            int slot = 0;
            {
                const std::lock_guard lock(shared->mutex);
                // Checking closed and raising active under one lock means the caller cannot see
                // zero active helpers while another slips in.
                if (shared->closed)
                    return;
                ++shared->active;
                slot = shared->nextSlot++;
            }
            shared->workLoop(slot);
            const std::lock_guard lock(shared->mutex);
            if (--shared->active == 0)
                shared->idle.notify_all();
        });
    }
    shared->workLoop(0);
    std::unique_lock lock(shared->mutex);
    // By now every run has been claimed or lies past a failure, so helpers still queued in the
    // pool are not needed.
    shared->closed = true;
    shared->idle.wait(lock, [&] { return shared->active == 0; });
    if (!shared->error)
        return std::nullopt;
    return RunFailure{shared->failedRun, shared->error};
}

}  // namespace velmora
