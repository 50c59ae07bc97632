/*
 * Generates posters in the background and remembers each title's outcome for the life of the
 * queue. poster() answers from that memory or queues the title, pump() starts requests while there
 * is room, and generate() records the answer, runs the waiting callbacks and pumps again. A
 * shared_ptr must own the queue, because generate() holds only a weak reference while it waits.
 */
#include "data/ai/ai_poster_queue.h"

#include "platform/state/instantiate.h"
#include "platform/state/run_detached.h"

namespace velmora {

bool AiPosterQueue::mayGenerate(const AiRepo &repo)
{
    return repo.settings().configured() && repo.settings().enableImages;
}

// Titles that differ only in case or outer spaces share an entry: " Dune " from 2021 gives a key
// ending in "|dune|2021", and without a year the key ends in "|".
QString AiPosterQueue::keyOf(const TmdbQuery &query)
{
    return tmdbKindName(query.kind) + QLatin1Char('|') + query.title.trimmed().toLower() + QLatin1Char('|')
           + query.year.value_or(QString());
}

std::optional<QString> AiPosterQueue::poster(const std::shared_ptr<AiRepo> &repo, const TmdbQuery &query,
                                             std::function<void()> ready)
{
    const QString key = keyOf(query);
    auto it = m_state.find(key);
    if (it != m_state.end()) {
        if (it->done)
            return it->path;
        if (ready)
            it->waiting.append(std::move(ready));
        return std::nullopt;
    }
    if (!repo || !mayGenerate(*repo))
        return std::nullopt;
    Title &title = m_state[key];
    // Registered before pump(), since a request answered without suspending calls it from inside
    // pump().
    if (ready)
        title.waiting.append(std::move(ready));
    m_pending.push_back({key, query, repo});
    pump();
    return std::nullopt;
}

void AiPosterQueue::pump()
{
    while (m_running < kAtOnce && !m_pending.empty()) {
        Pending next = std::move(m_pending.front());
        m_pending.pop_front();
        ++m_running;
        runDetached(generate(std::move(next)), {});
    }
}

QCoro::Task<> AiPosterQueue::generate(Pending pending)
{
    const std::weak_ptr<AiPosterQueue> weak = weak_from_this();
    bool yearOk = false;
    const int year = pending.query.year.value_or(QString()).toInt(&yearOk);
    std::optional<QString> path;
    try {
        path = co_await pending.repo->generatePoster(pending.query.kind == TmdbKind::tv ? QStringLiteral("series")
                                                                                        : QStringLiteral("movie"),
                                                     pending.query.title,
                                                     yearOk ? std::optional<int>(year) : std::nullopt);
    } catch (...) {
        // A failure counts as an answer of nothing: the title still becomes done and is not asked
        // again.
        path.reset();
    }
    const std::shared_ptr<AiPosterQueue> self = weak.lock();
    if (!self)
        co_return;
    --self->m_running;
    Title &title = self->m_state[pending.key];
    title.done = true;
    title.path = path;
    // The list is moved out first because a callback may call poster(), whose insert into m_state
    // can invalidate title.
    const QList<std::function<void()>> waiting = std::exchange(title.waiting, {});
    for (const std::function<void()> &ready : waiting)
        ready();
    self->pump();
}

const Provider<std::shared_ptr<AiPosterQueue>> aiPosterQueueProvider(
    [](Ref) { return std::make_shared<AiPosterQueue>(); }, {.name = "aiPosterQueueProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<AiPosterQueue>);

}  // namespace velmora
