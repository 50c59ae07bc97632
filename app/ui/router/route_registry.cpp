/*
 * Turns a fixed list of paths into a route table. The constructor makes one empty slot per path,
 * both add() forms and redirect() fill slots through place(), and take() hands the table over once
 * no slot is empty. An unknown path, a second registration or a slot left empty throws
 * ProgrammingError.
 */
#include "ui/router/route_registry.h"

#include "platform/errors.h"

namespace velmora {

RouteRegistry::RouteRegistry(std::vector<const char *> order)
{
    m_routes.reserve(order.size());
    for (const char *path : order)
        m_routes.push_back(Route{QString::fromLatin1(path), {}, {}});
}

void RouteRegistry::add(const PlainRoute &route, std::function<QWidget *()> build)
{
    place(route.path, [build = std::move(build)](const std::any &) { return build(); });
}

void RouteRegistry::redirect(const PlainRoute &from, const PlainRoute &to)
{
    place(from.path, {}, to.location());
}

void RouteRegistry::place(const char *path, std::function<QWidget *(const std::any &)> build, QString redirectTo)
{
    const QString key = QString::fromLatin1(path);
    auto slot = std::find_if(m_routes.begin(), m_routes.end(), [&](const Route &r) { return r.path == key; });
    if (slot == m_routes.end())
        throw ProgrammingError(QStringLiteral("Route %1 is not in the route table").arg(key));
    // A builder or a redirect target alone marks a slot as filled, so one path cannot be both.
    if (slot->build || !slot->redirectTo.isEmpty())
        throw ProgrammingError(QStringLiteral("Route %1 is registered twice").arg(key));
    slot->build = std::move(build);
    slot->redirectTo = std::move(redirectTo);
}

std::vector<Route> RouteRegistry::take()
{
    for (const Route &route : m_routes)
        if (!route.build && route.redirectTo.isEmpty())
            throw ProgrammingError(QStringLiteral("Route %1 has no page").arg(route.path));
    // Leaves m_routes empty, so any place() after this throws.
    return std::exchange(m_routes, {});
}

}  // namespace velmora
