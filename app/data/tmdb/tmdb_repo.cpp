#include "data/tmdb/tmdb_repo.h"

#include "data/store/pref_keys.h"
#include "platform/errors.h"
#include "platform/json_values.h"
#include "platform/services.h"
#include "platform/state/instantiate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimer>

#include <vector>

namespace velmora {

namespace {

const QString kLanguage = QStringLiteral("en-US");

HttpOptions httpOptions(const TmdbServiceConfig &service, const TmdbTimings &timings)
{
    HttpOptions options;
    options.baseUrl = service.apiBase;
    options.headers = {{"Accept", "application/json"}};
    options.connectTimeout = timings.connect;
    options.receiveTimeout = timings.receive;
    return options;
}

QJsonArray resultsOf(const QJsonObject &reply)
{
    const QJsonValue results = reply.value(QLatin1String("results"));
    if (results.isUndefined() || results.isNull())
        return {};
    if (!results.isArray())
        throw Exception(QStringLiteral("TMDB answered with \"results\" that is no list"));
    return results.toArray();
}

}  // namespace

TmdbRepo::TmdbRepo(TmdbServiceConfig service, std::shared_ptr<PrefStore> prefs, std::shared_ptr<Clock> clock,
                   TmdbTimings timings)
    : m_service(std::move(service))
    , m_prefs(std::move(prefs))
    , m_clock(std::move(clock))
    , m_timings(timings)
    , m_http(httpOptions(m_service, m_timings))
{
    if (m_prefs)
        loadFromDisk();
}

TmdbRepo::~TmdbRepo()
{
    // A change made just before the repository goes is still written.
    if (m_savePending)
        save();
}

QString TmdbRepo::normalize(const QString &title)
{
    static const QRegularExpression brackets(QStringLiteral("\\[[^\\]]*\\]"));
    static const QRegularExpression parentheses(QStringLiteral("\\([^)]*\\)"));
    // Word boundaries of ASCII word characters only: an accented letter next to "hd" ends the word.
    static const QRegularExpression tags(
        QStringLiteral("(?<![A-Za-z0-9_])(?:fhd|hd|sd|4k|uhd|hevc|x265|h265)(?![A-Za-z0-9_])"));
    static const QRegularExpression others(QStringLiteral("[^a-z0-9 ]"));
    QString text = title.toLower().trimmed();
    text.remove(brackets);
    text.remove(parentheses);
    text.remove(tags);
    text.replace(others, QStringLiteral(" "));
    return text.simplified();
}

QString TmdbRepo::cacheKey(TmdbKind kind, const QString &normalized, const std::optional<QString> &year)
{
    return tmdbKindName(kind) + u'|' + normalized + u'|' + year.value_or(QString()).trimmed();
}

QCoro::Task<std::optional<TmdbResult>> TmdbRepo::lookup(TmdbKind kind, QString title, std::optional<QString> year)
{
    if (!m_service.configured())
        co_return std::nullopt;
    const QString query = normalize(title);
    if (query.isEmpty())
        co_return std::nullopt;
    const QString key = cacheKey(kind, query, year);
    if (const auto cached = m_cache.constFind(key); cached != m_cache.constEnd())
        co_return cached->result;

    auto self = shared_from_this();
    Entry entry;
    bool answered = true;
    try {
        entry.result = co_await search(kind, query, year.value_or(QString()).trimmed());
    } catch (...) {
        answered = false;
    }
    entry.stored = answered;
    entry.missAtMs = m_clock->nowMs();
    // Of two look-ups in flight the later answer wins, but a miss keeps the time it was first found.
    if (const auto earlier = m_cache.constFind(key); earlier != m_cache.constEnd() && !earlier->result && earlier->stored)
        entry.missAtMs = earlier->missAtMs;
    m_cache.insert(key, entry);
    if (answered)
        scheduleSave();
    co_return entry.result;
}

// Throws on any failure; none when the service found nothing.
QCoro::Task<std::optional<TmdbResult>> TmdbRepo::search(TmdbKind kind, QString query, QString year)
{
    RequestOptions request;
    request.query = {{QStringLiteral("api_key"), m_service.apiKey},
                     {QStringLiteral("query"), query},
                     {QStringLiteral("include_adult"), QStringLiteral("false")},
                     {QStringLiteral("language"), kLanguage}};
    if (!year.isEmpty())
        request.query.append({kind == TmdbKind::movie ? QStringLiteral("primary_release_year")
                                                      : QStringLiteral("first_air_date_year"),
                              year});
    const QString path = kind == TmdbKind::movie ? QStringLiteral("/3/search/movie") : QStringLiteral("/3/search/tv");
    const HttpResponse reply = co_await m_http.get(path, std::move(request));
    const QJsonArray results = resultsOf(reply.jsonObject());
    if (results.isEmpty())
        co_return std::nullopt;
    std::optional<TmdbResult> first = TmdbResult::fromSearchJson(results.first().toObject(), m_service.imageBase);
    if (!first)
        throw Exception(QStringLiteral("TMDB answered a search with a result of another shape"));
    co_return first;
}

QCoro::Task<> TmdbRepo::prefetch(QList<TmdbQuery> queries)
{
    if (!m_service.configured())
        co_return;
    auto self = shared_from_this();
    auto kept = std::make_shared<QList<TmdbQuery>>();
    for (const TmdbQuery &query : queries) {
        const QString normalized = normalize(query.title);
        if (!normalized.isEmpty() && !m_cache.contains(cacheKey(query.kind, normalized, query.year)))
            kept->append(query);
    }
    if (kept->isEmpty())
        co_return;
    auto cursor = std::make_shared<qsizetype>(0);
    std::vector<QCoro::Task<>> workers;
    for (int i = 0; i < kPrefetchWorkers; ++i)
        workers.push_back(prefetchWorker(kept, cursor));
    for (QCoro::Task<> &worker : workers)
        co_await worker;
}

QCoro::Task<> TmdbRepo::prefetchWorker(std::shared_ptr<QList<TmdbQuery>> queries, std::shared_ptr<qsizetype> cursor)
{
    auto self = shared_from_this();
    while (*cursor < queries->size()) {
        const TmdbQuery query = queries->at((*cursor)++);
        (void)co_await lookup(query.kind, query.title, query.year);
    }
}

QCoro::Task<QList<TmdbSimilarTitle>> TmdbRepo::similarTitles(qint64 movieId)
{
    if (!m_service.configured())
        co_return QList<TmdbSimilarTitle>{};
    RequestOptions request;
    request.query = {{QStringLiteral("api_key"), m_service.apiKey},
                     {QStringLiteral("language"), kLanguage},
                     {QStringLiteral("page"), QStringLiteral("1")}};
    QJsonArray results;
    try {
        const HttpResponse reply =
            co_await m_http.get(QStringLiteral("/3/movie/%1/similar").arg(movieId), std::move(request));
        results = resultsOf(reply.jsonObject());
    } catch (...) {
        co_return QList<TmdbSimilarTitle>{};
    }
    QList<TmdbSimilarTitle> titles;
    for (qsizetype i = 0; i < std::min(results.size(), kSimilarLimit); ++i) {
        const QJsonObject element = results.at(i).toObject();
        const QString title = element.value(QLatin1String("title")).toString();
        if (title.isEmpty())
            continue;
        const QString date = element.value(QLatin1String("release_date")).toString();
        titles.append({title, date.size() >= 4 ? std::optional<QString>(date.left(4)) : std::nullopt});
    }
    co_return titles;
}

void TmdbRepo::loadFromDisk()
{
    m_loaded = true;
    QJsonObject stored;
    try {
        const std::optional<QString> text = m_prefs->getString(prefkeys::tmdbCache.text());
        if (!text || text->isEmpty())
            return;
        stored = QJsonDocument::fromJson(text->toUtf8()).object();  // broken text: an empty cache
    } catch (...) {
        return;
    }
    const qint64 now = m_clock->nowMs();
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        const QJsonValue value = it.value();
        if (value.isNull()) {
            m_cache.insert(it.key(), Entry{std::nullopt, now, true});
            continue;
        }
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        if (object.value(QLatin1String("miss")).toBool(false)) {
            const qint64 at = jsonValueAsFittingInt(object.value(QLatin1String("at"))).value_or(0);
            if (now - at < kMissLifetimeMs)
                m_cache.insert(it.key(), Entry{std::nullopt, at, true});
        } else if (std::optional<TmdbResult> result = TmdbResult::fromCacheJson(object, m_service.imageBase)) {
            m_cache.insert(it.key(), Entry{std::move(result), 0, true});
        }
    }
}

void TmdbRepo::scheduleSave()
{
    if (!m_prefs || !m_loaded || m_savePending)
        return;
    m_savePending = true;
    std::weak_ptr<TmdbRepo> weak = weak_from_this();
    QTimer::singleShot(m_timings.saveDelay, [weak] {
        if (const std::shared_ptr<TmdbRepo> self = weak.lock(); self && self->m_savePending)
            self->save();
    });
}

void TmdbRepo::save()
{
    m_savePending = false;
    QJsonObject cache;
    for (auto it = m_cache.constBegin(); it != m_cache.constEnd(); ++it) {
        if (it->result)
            cache.insert(it.key(), it->result->toCacheJson());
        else if (it->stored)
            cache.insert(it.key(), QJsonObject{{QStringLiteral("miss"), true}, {QStringLiteral("at"), it->missAtMs}});
    }
    // A result's keys, then a miss's.
    static const JsonOrder entry{"id", "p", "b", "o", "v", "d", "miss", "at"};
    m_prefs->setJson(prefkeys::tmdbCache.text(), cache, JsonOrder::each(entry));
}

const Provider<TmdbServiceConfig> tmdbServiceConfigProvider([](Ref) { return TmdbServiceConfig::fromBuild(); },
                                                            {.name = "tmdbServiceConfigProvider"});

const Provider<std::shared_ptr<TmdbRepo>> tmdbRepoProvider(
    [](Ref ref) {
        const AsyncValue<std::shared_ptr<PrefStore>> prefs = ref.watch(sharedPrefsProvider);
        return std::make_shared<TmdbRepo>(ref.read(tmdbServiceConfigProvider), prefs.valueOr(nullptr),
                                          ref.read(clockProvider));
    },
    {.name = "tmdbRepoProvider"});

const FutureProviderFamily<TmdbQuery, std::optional<TmdbResult>> tmdbLookupProvider(
    [](Ref ref, TmdbQuery query) -> QCoro::Task<std::optional<TmdbResult>> {
        const std::shared_ptr<TmdbRepo> repo = ref.watch(tmdbRepoProvider);
        co_return co_await repo->lookup(query.kind, query.title, query.year);
    },
    {.name = "tmdbLookupProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, TmdbServiceConfig);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<TmdbRepo>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::optional<TmdbResult>);

}  // namespace velmora
