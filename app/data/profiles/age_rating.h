#pragma once

// Where an age-rating text stands on one scale for the US film and television ladders, whatever the
// spelling a media server or guide sends: "PG13", "tv ma", "Rated R", "US-PG-13". Ratings of other
// countries that carry an age ("DE-16", "de/16", "FSK 16", "AU-MA15+", "18+") stand at that age.
// A text on neither (an unknown word, a bare number, which is a score) has no place.

#include <QString>

#include <optional>

namespace velmora {

struct AgeRating
{
    // The step on the US ladders, lowest first: G, TV-Y and TV-G; TV-Y7; PG and TV-PG; PG-13 and TV-14;
    // R and TV-MA; NC-17. None for an age form of another country.
    std::optional<int> step;
    // The youngest age the rating suits: 0, 7, 10, 13 (PG-13), 14 (TV-14), 17, 18, or the age form's own.
    int age = 0;

    bool operator==(const AgeRating &) const = default;
};

[[nodiscard]] std::optional<AgeRating> ageRatingOf(const QString &text);

// Whether `rating` stands at or below `ceiling`: by step when both are on the US ladders, else by age.
[[nodiscard]] bool isAtOrBelow(const AgeRating &rating, const AgeRating &ceiling);

}  // namespace velmora
