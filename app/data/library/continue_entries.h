#pragma once

// What the continue-watching page lists and what its remove clears: the entries the profile's cap allows,
// one per series (its latest episode), newest first; and the resume key an entry's position is kept under.

#include "data/catalogue/catalogue_records.h"
#include "data/library/rating_cap.h"

#include <QList>
#include <QString>

namespace velmora {

[[nodiscard]] QList<ContinueItem> continuePageEntries(const QList<ContinueItem> &items, const RatingCap &cap);

// An episode's "<provider id>:episode:<native id>", else the film's own id, else the title.
[[nodiscard]] QString continueResumeKey(const ContinueItem &item);

}  // namespace velmora
