#pragma once

// Which background jobs (platform/background.h) ran, and on which threads, while one of these is alive.

#include "platform/background.h"

#include <QList>
#include <QMutex>
#include <QPair>
#include <QStringList>
#include <QThread>

#include <algorithm>

namespace velmora::test {

class BackgroundJobs
{
public:
    BackgroundJobs()
    {
        const QMutexLocker lock(&s_mutex);
        s_seen.clear();
        setBackgroundProbe(&record);
    }
    ~BackgroundJobs() { setBackgroundProbe(nullptr); }
    BackgroundJobs(const BackgroundJobs &) = delete;
    BackgroundJobs &operator=(const BackgroundJobs &) = delete;

    static QStringList names()
    {
        const QMutexLocker lock(&s_mutex);
        QStringList out;
        for (const auto &[job, thread] : s_seen)
            out << QString::fromLatin1(job);
        return out;
    }
    static bool allOff(const QThread *thread)
    {
        const QMutexLocker lock(&s_mutex);
        return std::none_of(s_seen.cbegin(), s_seen.cend(), [thread](const auto &seen) { return seen.second == thread; });
    }

private:
    static void record(const char *job)
    {
        const QMutexLocker lock(&s_mutex);
        s_seen.append({job, QThread::currentThread()});
    }
    static inline QMutex s_mutex;
    static inline QList<QPair<const char *, const QThread *>> s_seen;
};

}  // namespace velmora::test
