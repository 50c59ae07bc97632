#pragma once

// The application's route table: 29 routes in a flat list, in the order of routes::tableOrder(). Each
// screen family registers its own routes; screens that are not built yet appear as placeholder pages that
// name them, so every path opens something.

#include "ui/router/router.h"

#include <vector>

namespace velmora {

class ProviderContainer;

[[nodiscard]] std::vector<Route> makeRouteTable(ProviderContainer &container);
// The plain page shown for a path that is not in the table, or a required argument that is missing or of
// another type.
[[nodiscard]] QWidget *makeNotFoundPage(const QString &path);

}  // namespace velmora
