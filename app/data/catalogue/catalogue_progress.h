#pragma once

// How far the film and series lists still under way have come, for the pages that wait for them. Only the
// lists that come in pages report (Emby and Jellyfin); a list's entry goes once it has come whole or failed.

#include "platform/state/state.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace velmora {

enum class CatalogueList { films, series };

struct ListProgress
{
    qsizetype loaded = 0;
    std::optional<qsizetype> total;  // the server's count, when it gives one
    friend bool operator==(const ListProgress &, const ListProgress &) = default;
};

// Told after each page but the last: the titles so far and the server's count.
using PageProgress = std::function<void(qsizetype loaded, std::optional<qsizetype> total)>;

class CatalogueProgress
{
public:
    // The lists of one kind under way, summed over their sources; none when none is. The total is known
    // only when every one of them gave its count.
    [[nodiscard]] std::optional<ListProgress> of(CatalogueList list) const;

    void set(CatalogueList list, const QString &sourceId, ListProgress progress, std::uint64_t load);
    // Only the load that set the entry takes it away: a superseded load ends after its successor began.
    void remove(CatalogueList list, const QString &sourceId, std::uint64_t load);

    friend bool operator==(const CatalogueProgress &, const CatalogueProgress &) = default;

private:
    struct Entry
    {
        ListProgress progress;
        std::uint64_t load = 0;
        friend bool operator==(const Entry &, const Entry &) = default;
    };
    [[nodiscard]] QHash<QString, Entry> &entries(CatalogueList list);
    [[nodiscard]] const QHash<QString, Entry> &entries(CatalogueList list) const;

    QHash<QString, Entry> m_films;
    QHash<QString, Entry> m_series;
};

class CatalogueProgressNotifier : public Notifier<CatalogueProgress>
{
public:
    CatalogueProgress build(Ref) { return {}; }
    void report(CatalogueList list, const QString &sourceId, ListProgress progress, std::uint64_t load);
    void finish(CatalogueList list, const QString &sourceId, std::uint64_t load);
};

extern const NotifierProvider<CatalogueProgressNotifier> catalogueProgressProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, CatalogueProgress);
VELMORA_DECLARE_ELEMENTS(NOTIFIER, CatalogueProgressNotifier);

}  // namespace velmora
