#pragma once

// A week of watching events for the demo account's user, so the history page has a chart and rows: each
// of the last seven days a few films and episodes started, paused, kept alive and stopped.

#include "fake_account_server.h"

#include <QDateTime>
#include <QString>

namespace velmora::demo {

void seedDemoHistory(test::FakeAccountServer &server, const QString &userId,
                     const QDateTime &now = QDateTime::currentDateTimeUtc());

}  // namespace velmora::demo
