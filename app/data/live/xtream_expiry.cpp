#include "data/live/xtream_expiry.h"

#include "data/live/panel_clocks_notifier.h"
#include "data/live/xtream_api.h"
#include "data/sources/providers_notifier.h"
#include "platform/json_values.h"

namespace velmora {

std::optional<QDateTime> xtreamExpiryOf(const QJsonObject &accountInfo)
{
    const QJsonValue userInfo = accountInfo.value(QLatin1String("user_info"));
    if (!userInfo.isObject())
        return std::nullopt;
    const QJsonValue expiry = userInfo.toObject().value(QLatin1String("exp_date"));
    if (expiry.isUndefined() || expiry.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 seconds = jsonValueAsText(expiry).trimmed().toLongLong(&ok);
    if (!ok || seconds <= 0)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(seconds);
}

namespace {

QCoro::Task<std::optional<QDateTime>> askPanel(IptvProvider source, std::shared_ptr<PanelClocksNotifier> clocks)
{
    try {
        const XtreamApi api(XtreamCredentials::forSource(source));
        const QJsonObject info = co_await api.accountInfo();
        co_await clocks->learn(source.id, info);
        co_return xtreamExpiryOf(info);
    } catch (...) {
        // The chip is a courtesy: a panel that fails or answers oddly just hides it.
        co_return std::nullopt;
    }
}

}  // namespace

const FutureProvider<std::optional<QDateTime>> xtreamExpiryProvider(
    [](Ref ref) -> QCoro::Task<std::optional<QDateTime>> {
        const SourceList sources = co_await ref.watchAsync(providersProvider);
        for (const auto &source : sources) {
            if (source->kind != ProviderKind::xtream)
                continue;
            if (!source->server || !source->username || !source->password)
                co_return std::nullopt;
            co_return co_await askPanel(*source, ref.notifier(panelClocksProvider));
        }
        co_return std::nullopt;
    },
    {.name = "xtreamExpiryProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::optional<QDateTime>);

}  // namespace velmora
