#include "platform/install_id.h"

#include "platform/services.h"

#include <QRandomGenerator>

namespace velmora {

namespace {

QString madeId(const Clock &clock)
{
    return QStringLiteral("dev-") + QString::number(clock.nowMs()) + QLatin1Char('-')
           + QString::number(QRandomGenerator::system()->generate());
}

QString &installIdSlot()
{
    static QString id = madeId(*Clock::system());
    return id;
}

}  // namespace

QString readOrCreateDeviceId(PrefStore &prefs, const Clock &clock)
{
    const std::optional<QString> stored = prefs.getString(kDeviceIdPrefKey);
    if (stored && !stored->isEmpty())
        return *stored;
    const QString id = madeId(clock);
    prefs.setString(kDeviceIdPrefKey, id);
    // Servers may hear of it at once: it must be the same at the next start.
    prefs.sync();
    return id;
}

QString installId()
{
    return installIdSlot();
}

void setInstallId(QString id)
{
    if (!id.isEmpty())
        installIdSlot() = std::move(id);
}

const FutureProvider<QString> installIdProvider(
    [](Ref ref) -> QCoro::Task<QString> {
        std::shared_ptr<PrefStore> prefs = co_await ref.watchAsync(sharedPrefsProvider);
        QString id = readOrCreateDeviceId(*prefs, *ref.read(clockProvider));
        setInstallId(id);
        co_return id;
    },
    {.name = "installIdProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, QString);

}  // namespace velmora
