#pragma once

// The orders of a library grid.

namespace velmora {

enum class LibrarySort { name, year, dateAdded, rating };

}  // namespace velmora
