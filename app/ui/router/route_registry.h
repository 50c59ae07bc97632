#pragma once

// Collects the routes that each screen family registers, and hands them out in the table's fixed order,
// so the table's order does not depend on the order the families register in.

#include "ui/router/route_path.h"
#include "ui/router/router.h"

#include <functional>
#include <type_traits>
#include <vector>

namespace velmora {

class RouteRegistry
{
public:
    // The paths of the table, in table order; every one must be registered exactly once.
    explicit RouteRegistry(std::vector<const char *> order);

    void add(const PlainRoute &route, std::function<QWidget *()> build);

    // A required argument of another type (or none) builds no page: the router shows "Page not found".
    // An optional argument that is absent or of another type reaches the builder as T{}.
    template<typename T, bool Optional>
        requires(!std::is_same_v<T, NoArgument>)
    void add(const RoutePath<T, Optional> &route, std::type_identity_t<std::function<QWidget *(const T &)>> build)
    {
        place(route.path, [build = std::move(build)](const std::any &argument) -> QWidget * {
            if constexpr (std::is_same_v<T, std::any>)
                return build(argument);
            else if (const T *value = routeArgument<T>(argument))
                return build(*value);
            else if constexpr (Optional)
                return build(T{});
            else
                return nullptr;
        });
    }

    void redirect(const PlainRoute &from, const PlainRoute &to);

    // Throws ProgrammingError when a path of the order was never registered.
    [[nodiscard]] std::vector<Route> take();

private:
    void place(const char *path, std::function<QWidget *(const std::any &)> build, QString redirectTo = {});

    std::vector<Route> m_routes;
};

}  // namespace velmora
