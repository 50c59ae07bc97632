// The account's copy of the line-up filters: one "channel_prefs" record per source id, the filters
// under "data".

#include "data/live/channel_prefs_cloud.h"

#include "data/account/sync/cloud_records.h"
#include "platform/store/best_effort.h"

namespace velmora {

namespace {

const QString kChannelPrefs = QStringLiteral("channel_prefs");
const QString kProviderId = QStringLiteral("providerId");

}  // namespace

QCoro::Task<> ChannelPrefsCloud::push(QString providerId, ChannelPrefs prefs)
{
    static const JsonOrder order{"owner", kProviderId, {"data", ChannelPrefs::jsonOrder()}};
    const OrderedJsonObject body({{QStringLiteral("owner"), m_repo.owner()},
                                  {kProviderId, providerId},
                                  {QStringLiteral("data"), prefs.toJson()}},
                                 order);
    const QString filter = SyncRepo::whereEquals(kProviderId, providerId);
    co_await bestEffort(m_repo.upsert(kChannelPrefs, filter, body, SyncRepo::OnUpdateFailure::Create));
}

QCoro::Task<std::optional<ChannelPrefs>> ChannelPrefsCloud::pull(QString providerId)
{
    const QString filter = SyncRepo::whereEquals(kProviderId, providerId);
    const std::optional<QJsonObject> found = co_await m_repo.findFirst(kChannelPrefs, filter);
    if (!found)
        co_return std::nullopt;
    const QJsonValue data = found->value(QStringLiteral("data"));
    if (data.isUndefined() || data.isNull())
        co_return ChannelPrefs{};
    const std::optional<QJsonObject> object = cloud::dataObject(data);
    if (!object)
        co_return std::nullopt;
    try {
        co_return ChannelPrefs::fromJson(*object);
    } catch (...) {
        co_return std::nullopt;
    }
}

}  // namespace velmora
