#pragma once

// Channel logos the demo server draws itself: a coloured tile with the channel's initials, as PNG.
// Drawing text needs a QGuiApplication.

#include "demo_lineup.h"

#include <QByteArray>

namespace velmora::demo {

[[nodiscard]] QByteArray logoPng(const DemoChannel &channel);

}  // namespace velmora::demo
