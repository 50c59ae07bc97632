#pragma once

// Generated posters for titles that neither their server nor TMDB has a picture of. They spend the user's
// own key, so a title is asked at most once per run and at most two are generated at a time; the files are
// kept by AiRepo, so a later run finds them without asking again.

#include "data/ai/ai_repo.h"
#include "data/tmdb/tmdb_records.h"
#include "platform/state/state.h"

#include <QHash>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class AiPosterQueue : public std::enable_shared_from_this<AiPosterQueue>
{
public:
    static constexpr int kAtOnce = 2;

    // The poster file of the title when one was generated this run. Otherwise, when repo may generate
    // images and the title was never asked, queues it; ready is called once its answer is in (a path or
    // nothing).
    [[nodiscard]] std::optional<QString> poster(const std::shared_ptr<AiRepo> &repo, const TmdbQuery &query,
                                                std::function<void()> ready);

    [[nodiscard]] static bool mayGenerate(const AiRepo &repo);
    [[nodiscard]] int askedCount() const { return int(m_state.size()); }
    [[nodiscard]] int running() const { return m_running; }

private:
    struct Title
    {
        bool done = false;
        std::optional<QString> path;
        QList<std::function<void()>> waiting;
    };
    struct Pending
    {
        QString key;
        TmdbQuery query;
        std::shared_ptr<AiRepo> repo;
    };

    [[nodiscard]] static QString keyOf(const TmdbQuery &query);
    void pump();
    [[nodiscard]] QCoro::Task<> generate(Pending pending);

    QHash<QString, Title> m_state;
    std::deque<Pending> m_pending;
    int m_running = 0;
};

// One queue per container: one per run in the application.
extern const Provider<std::shared_ptr<AiPosterQueue>> aiPosterQueueProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, std::shared_ptr<AiPosterQueue>);

}  // namespace velmora
