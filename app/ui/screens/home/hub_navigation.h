#pragma once

// Follows a hub target from a widget of the page: the player, a film's or a series' page, or nothing.

#include "ui/screens/home/hub_derivations.h"

class QWidget;

namespace velmora {

void openHubTarget(QWidget *from, const HubTarget &target);

}  // namespace velmora
