#pragma once

// Finds films and series on TMDB by kind, title and year, and keeps every answer in a cache that survives
// restarts ("tmdb.cache.v1"): a found title, or a miss with the time it was first found, dropped at a load
// 7 days later. A look-up the service could not answer (no connection, a time-out, a failing status or
// a reply of another shape) is a miss for this run only. Nothing fails: every failure answers nothing.
// Without a key (or API base) nothing is asked and nothing is cached.

#include "data/tmdb/tmdb_records.h"
#include "platform/clock.h"
#include "platform/net/http_client.h"
#include "platform/state/state.h"
#include "platform/store/pref_store.h"

#include <QCoroTask>
#include <QHash>
#include <QList>

#include <chrono>
#include <memory>
#include <optional>

namespace velmora {

struct TmdbTimings
{
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds receive{15'000};
    // Changes within this time after the first one join one write of the cache.
    std::chrono::milliseconds saveDelay{2'000};
};

class TmdbRepo : public std::enable_shared_from_this<TmdbRepo>
{
public:
    static constexpr qint64 kMissLifetimeMs = 7LL * 24 * 60 * 60 * 1000;
    static constexpr int kPrefetchWorkers = 4;
    static constexpr qsizetype kSimilarLimit = 10;

    // prefs is null while the store loads: the cache then lives in memory only.
    TmdbRepo(TmdbServiceConfig service, std::shared_ptr<PrefStore> prefs, std::shared_ptr<Clock> clock,
             TmdbTimings timings = {});
    ~TmdbRepo();
    TmdbRepo(const TmdbRepo &) = delete;
    TmdbRepo &operator=(const TmdbRepo &) = delete;

    [[nodiscard]] QCoro::Task<std::optional<TmdbResult>> lookup(TmdbKind kind, QString title,
                                                                std::optional<QString> year);
    // Completes when every query without a cache entry has been looked up, at most 4 at a time.
    [[nodiscard]] QCoro::Task<> prefetch(QList<TmdbQuery> queries);
    // At most 10 titles similar to the film; empty on any failure. Not cached.
    [[nodiscard]] QCoro::Task<QList<TmdbSimilarTitle>> similarTitles(qint64 movieId);

private:
    struct Entry
    {
        std::optional<TmdbResult> result;  // none: a miss
        qint64 missAtMs = 0;
        bool stored = true;  // false: a failed look-up, a miss for this run only
    };

    [[nodiscard]] static QString normalize(const QString &title);
    [[nodiscard]] static QString cacheKey(TmdbKind kind, const QString &normalized, const std::optional<QString> &year);
    [[nodiscard]] QCoro::Task<std::optional<TmdbResult>> search(TmdbKind kind, QString query, QString year);
    [[nodiscard]] QCoro::Task<> prefetchWorker(std::shared_ptr<QList<TmdbQuery>> queries,
                                               std::shared_ptr<qsizetype> cursor);
    void loadFromDisk();
    void scheduleSave();
    void save();

    TmdbServiceConfig m_service;
    std::shared_ptr<PrefStore> m_prefs;
    std::shared_ptr<Clock> m_clock;
    TmdbTimings m_timings;
    HttpClient m_http;
    QHash<QString, Entry> m_cache;
    bool m_loaded = false;
    bool m_savePending = false;
};

// A repository on the preference store's current value (none while it loads), built anew once it is there.
extern const Provider<std::shared_ptr<TmdbRepo>> tmdbRepoProvider;
extern const Provider<TmdbServiceConfig> tmdbServiceConfigProvider;
// One look-up per query on the current repository.
extern const FutureProviderFamily<TmdbQuery, std::optional<TmdbResult>> tmdbLookupProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, std::shared_ptr<TmdbRepo>);
VELMORA_DECLARE_ELEMENTS(VALUE, TmdbServiceConfig);
VELMORA_DECLARE_ELEMENTS(FUTURE, std::optional<TmdbResult>);

}  // namespace velmora
