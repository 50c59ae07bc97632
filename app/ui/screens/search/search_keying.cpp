#include "ui/screens/search/search_keying.h"

#include "data/live/channel_taxonomy.h"
#include "platform/background.h"

#include <QThreadPool>

#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace velmora {

namespace {

KeyedChannels keysOf(LineUp channels)
{
    return keyChannels(std::move(channels));
}

template <typename T>
auto keysOf(QList<T> list)
{
    return keyTitles(std::move(list));
}

template <typename T>
constexpr SearchKind kindOf()
{
    if constexpr (std::is_same_v<T, Channel>)
        return SearchKind::channel;
    else if constexpr (std::is_same_v<T, VodItem> || std::is_same_v<T, MovieEntry>)
        return SearchKind::movie;
    else
        return SearchKind::series;
}

// A replaced list may be the last hold on a few hundred thousand records: freeing them takes longer
// than a frame, so it happens on a worker.
template <typename Value>
void letGoInBackground(Value value)
{
    QThreadPool::globalInstance()->start([value = std::move(value)]() mutable { value = Value(); });
}

}  // namespace

SearchKeying::SearchKeying(QObject *parent)
    : QObject(parent)
{
}

SearchKeying::~SearchKeying()
{
    // Leaving the page may let go of the last hold on the lists and their keys.
    letGoInBackground(std::move(m_corpus));
    letGoInBackground(std::make_tuple(std::move(m_channels.latest), std::move(m_ownFilms.latest),
                                      std::move(m_ownSeries.latest), std::move(m_films.latest),
                                      std::move(m_series.latest)));
}

void SearchKeying::setChannels(const LineUp &channels)
{
    key(&SearchKeying::m_channels, channels);
}

void SearchKeying::setOwnCatalogue(const IptvProviderPtr &source, const QList<VodItem> &films,
                                   const QList<SeriesItem> &series)
{
    m_corpus.setOwnSource(source);
    key(&SearchKeying::m_ownFilms, films);
    key(&SearchKeying::m_ownSeries, series);
}

void SearchKeying::setLibrary(const MovieEntries &films, const SeriesEntries &series)
{
    key(&SearchKeying::m_films, films);
    key(&SearchKeying::m_series, series);
}

template <typename T>
void SearchKeying::key(Slot<T> SearchKeying::*slot, const ListOf<T> &list)
{
    Slot<T> &held = this->*slot;
    if (held.latest.isSharedWith(list) && !list.isEmpty())
        return;
    letGoInBackground(std::exchange(held.latest, list));
    const quint64 generation = ++held.generation;
    if (list.isEmpty()) {
        install(decltype(keysOf(list))());
        Q_EMIT keyed(kindOf<T>());
        return;
    }
    ++m_pending;
    // The coroutine runs on after its Task object goes, and reports its own failure.
    [[maybe_unused]] QCoro::Task<> running = keyInBackground(this, slot, generation, list);
}

template <typename T>
QCoro::Task<> SearchKeying::keyInBackground(QPointer<SearchKeying> self, Slot<T> SearchKeying::*slot,
                                            quint64 generation, ListOf<T> list)
{
    // Named: GCC 12 mishandles some temporaries inside a co_await expression.
    auto work = [list = std::move(list)]() mutable {
        // The adult filter's rules are compiled on first use, which takes a few milliseconds: a worker pays
        // for it here rather than the first query on the UI thread.
        (void)allCategories();
        return keysOf(std::move(list));
    };
    std::optional<std::invoke_result_t<decltype(work)>> keys;
    try {
        keys.emplace(co_await runInBackground("search keys", std::move(work)));
    } catch (const std::exception &error) {
        // Only memory runs out here; the list stays unsearched rather than the page failing.
        qWarning("search keys: %s", error.what());
    }
    if (!self) {
        letGoInBackground(std::move(keys));
        co_return;
    }
    --self->m_pending;
    if (!keys || (self.data()->*slot).generation != generation) {
        letGoInBackground(std::move(keys));
        co_return;
    }
    self->install(std::move(*keys));
    Q_EMIT self->keyed(kindOf<T>());
}

template <typename Keyed>
void SearchKeying::install(Keyed keys)
{
    letGoInBackground(m_corpus.setKeyed(std::move(keys)));
}

}  // namespace velmora
