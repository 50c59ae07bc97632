#include "data/broker/device_id.h"

#include <QRandomGenerator>

namespace velmora {

QString readOrCreateDeviceId(PrefStore &prefs, const Clock &clock)
{
    const std::optional<QString> stored = prefs.getString(kDeviceIdPrefKey);
    if (stored && !stored->isEmpty())
        return *stored;
    const QString id = QStringLiteral("dev-") + QString::number(clock.nowMs()) + QLatin1Char('-')
        + QString::number(QRandomGenerator::system()->generate());
    prefs.setString(kDeviceIdPrefKey, id);
    return id;
}

}  // namespace velmora
