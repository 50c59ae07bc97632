#pragma once

// The demo server's XMLTV guide: programmes from six hours before to eighteen hours after the current
// time, for every channel of a line-up that has a guide id.

#include "demo_lineup.h"

#include <QByteArray>
#include <QDateTime>

namespace velmora::demo {

[[nodiscard]] QByteArray guideXml(const DemoLineup &lineup, const QString &baseUrl, const QDateTime &now);

}  // namespace velmora::demo
