// The account's copy of the line-up filters: one "channel_prefs" record per source id, the filters
// under "data".

#include "data/live/channel_prefs_cloud.h"

#include "data/account/sync/cloud_records.h"
#include "platform/store/best_effort.h"

namespace velmora {

namespace {

const QString kChannelPrefs = QStringLiteral("channel_prefs");
const QString kProviderId = QStringLiteral("providerId");

OrderedJsonObject recordBody(const QString &providerId, const ChannelPrefs &prefs, const QString &owner)
{
    static const JsonOrder order{"owner", kProviderId, {"data", ChannelPrefs::jsonOrder()}};
    return {{{QStringLiteral("owner"), owner}, {kProviderId, providerId}, {QStringLiteral("data"), prefs.toJson()}},
            order};
}

}  // namespace

QCoro::Task<> ChannelPrefsCloud::push(QString providerId, ChannelPrefs prefs)
{
    const OrderedJsonObject body = recordBody(providerId, prefs, m_repo.owner());
    const QString filter = SyncRepo::whereEquals(kProviderId, providerId);
    co_await bestEffort(m_repo.upsert(kChannelPrefs, filter, body, SyncRepo::OnUpdateFailure::Create));
}

QCoro::Task<> ChannelPrefsCloud::confirmPush(QString providerId, ChannelPrefs prefs)
{
    const OrderedJsonObject body = recordBody(providerId, prefs, m_repo.owner());
    co_await m_repo.upsertConfirmed(kChannelPrefs, SyncRepo::whereEquals(kProviderId, providerId), body);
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
