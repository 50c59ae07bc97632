#pragma once

// A full connection pool, said the same way by every player: the message with "Manage", which opens
// the provider list.

#include <QString>

class QWidget;

namespace velmora {

void showCapacityRefusal(QWidget *from, const QString &message);

}  // namespace velmora
