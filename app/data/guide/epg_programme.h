#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace velmora {

// One programme of a guide. Times are local; a time the feed could not give reads as the epoch in UTC.
struct EpgProgramme
{
    QDateTime start;
    QDateTime stop;
    QString title;                  // empty when the programme has no title
    std::optional<QString> desc;    // never an empty text
    std::optional<QString> rating;  // never an empty text

    bool operator==(const EpgProgramme &) const = default;
};

}  // namespace velmora
