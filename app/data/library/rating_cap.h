#pragma once

// The current profile's content-rating cap over library titles. A child profile must not see a title above
// its cap on any list, so every list a profile sees passes through here; unrated titles pass.

#include "data/catalogue/catalogue_records.h"
#include "platform/state/state.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

class RatingCap
{
public:
    RatingCap() = default;
    explicit RatingCap(std::optional<QString> maximum);

    // False when the profile has no cap: lists pass as they are.
    [[nodiscard]] bool limits() const { return m_limits; }
    [[nodiscard]] const std::optional<QString> &maximum() const { return m_maximum; }

    [[nodiscard]] bool allows(const std::optional<QString> &ageRating) const;
    [[nodiscard]] bool allows(const VodItem &film) const { return allows(film.ageRating); }
    [[nodiscard]] bool allows(const SeriesItem &series) const { return allows(series.ageRating); }
    template <typename Item>
    [[nodiscard]] bool allows(const LibraryEntry<Item> &entry) const
    {
        return allows(entry.item);
    }
    // A continue item is judged by its film, else its series, else its episode.
    [[nodiscard]] bool allows(const ContinueItem &item) const;
    // A watchlist entry is judged by its library film and series; one without either passes.
    [[nodiscard]] bool allows(const WatchlistEntry &entry) const;
    [[nodiscard]] bool allows(const CollectionItem &) const { return true; }

    // The items the cap allows, in their order; the list itself when the cap limits nothing.
    template <typename Item>
    [[nodiscard]] QList<Item> keep(const QList<Item> &items) const
    {
        if (!m_limits)
            return items;
        QList<Item> kept;
        kept.reserve(items.size());
        for (const Item &item : items)
            if (allows(item))
                kept.append(item);
        return kept;
    }

    friend bool operator==(const RatingCap &, const RatingCap &) = default;

private:
    std::optional<QString> m_maximum;
    bool m_limits = false;
};

// The current profile's cap; changes with the profile and its "maxRating".
extern const Provider<RatingCap> ratingCapProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, RatingCap);

}  // namespace velmora
