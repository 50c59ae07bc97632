/*
 * Turns a hub target into a router push: the variant's alternative picks the route and its value
 * goes along as the argument, while an empty target or a missing router does nothing.
 */
#include "ui/screens/home/hub_navigation.h"

#include "ui/router/router.h"
#include "ui/routes.h"

namespace velmora {

void openHubTarget(QWidget *from, const HubTarget &target)
{
    Router *router = Router::of(from);
    if (!router)
        return;
    if (const auto *channel = std::get_if<Channel>(&target))
        router->push(routes::play, *channel);
    else if (const auto *film = std::get_if<MovieDetailKey>(&target))
        router->push(routes::movieDetail, *film);
    else if (const auto *series = std::get_if<SeriesDetailKey>(&target))
        router->push(routes::seriesDetail, *series);
}

}  // namespace velmora
