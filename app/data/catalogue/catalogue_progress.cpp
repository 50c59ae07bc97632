/*
 * Keeps the page counts of running list loads, one entry per source, with films and series in
 * separate maps. The notifier changes a copy of its state and sets it back whole. Each entry
 * carries the number of the load that wrote it, which decides whether a finishing load may remove
 * it.
 */
#include "data/catalogue/catalogue_progress.h"

#include "platform/state/instantiate.h"

namespace velmora {

std::optional<ListProgress> CatalogueProgress::of(CatalogueList list) const
{
    const QHash<QString, Entry> &under = entries(list);
    if (under.isEmpty())
        return std::nullopt;
    // The total starts at 0 so that counts can be added, and one source without a count clears it
    // for good. Entries of 200 of 1000 and 50 of unknown give 250 of unknown.
    ListProgress sum{.loaded = 0, .total = 0};
    for (const Entry &entry : under) {
        sum.loaded += entry.progress.loaded;
        if (sum.total && entry.progress.total)
            *sum.total += *entry.progress.total;
        else
            sum.total.reset();
    }
    return sum;
}

void CatalogueProgress::set(CatalogueList list, const QString &sourceId, ListProgress progress, std::uint64_t load)
{
    entries(list).insert(sourceId, Entry{progress, load});
}

void CatalogueProgress::remove(CatalogueList list, const QString &sourceId, std::uint64_t load)
{
    QHash<QString, Entry> &under = entries(list);
    if (const auto it = under.constFind(sourceId); it != under.cend() && it->load == load)
        under.erase(it);
}

QHash<QString, CatalogueProgress::Entry> &CatalogueProgress::entries(CatalogueList list)
{
    return list == CatalogueList::films ? m_films : m_series;
}

const QHash<QString, CatalogueProgress::Entry> &CatalogueProgress::entries(CatalogueList list) const
{
    return list == CatalogueList::films ? m_films : m_series;
}

void CatalogueProgressNotifier::report(CatalogueList list, const QString &sourceId, ListProgress progress,
                                       std::uint64_t load)
{
    CatalogueProgress next = state();
    next.set(list, sourceId, progress, load);
    setState(std::move(next));
}

void CatalogueProgressNotifier::finish(CatalogueList list, const QString &sourceId, std::uint64_t load)
{
    CatalogueProgress next = state();
    next.remove(list, sourceId, load);
    // A load that never reported, or whose entry a later one replaced, removes nothing; no new
    // state is set then.
    if (!(next == state()))
        setState(std::move(next));
}

const NotifierProvider<CatalogueProgressNotifier> catalogueProgressProvider({.name = "catalogueProgressProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, CatalogueProgress);
VELMORA_INSTANTIATE_ELEMENTS(NOTIFIER, CatalogueProgressNotifier);

}  // namespace velmora
