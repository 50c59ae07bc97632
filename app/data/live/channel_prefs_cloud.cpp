// The account's copy of the line-up filters: one "channel_prefs" record per source id, the filters
// under "data".

#include "data/live/channel_prefs_cloud.h"

#include "data/account/auth/account_record.h"
#include "data/account/sync/cloud_records.h"
#include "platform/errors.h"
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

// A record without "data" holds the empty filters; one whose "data" cannot be read, none.
std::optional<ChannelPrefs> prefsOfRecord(const QJsonObject &record)
{
    const QJsonValue data = record.value(QStringLiteral("data"));
    if (data.isUndefined() || data.isNull())
        return ChannelPrefs{};
    const std::optional<QJsonObject> object = cloud::dataObject(data);
    if (!object)
        return std::nullopt;
    try {
        return ChannelPrefs::fromJson(*object);
    } catch (...) {
        return std::nullopt;
    }
}

// Tries at laying the filters over the account's copy while other devices write it too.
constexpr int kLayOverTries = 3;

// The filters the records hold; where two devices made one each at once, both's.
std::optional<ChannelPrefs> heldIn(const QList<QJsonObject> &records)
{
    std::optional<ChannelPrefs> held;
    for (const QJsonObject &record : records)
        if (const std::optional<ChannelPrefs> prefs = prefsOfRecord(record))
            held = held ? held->unitedWith(*prefs) : *prefs;
    return held;
}

}  // namespace

QCoro::Task<> ChannelPrefsCloud::push(QString providerId, ChannelPrefs prefs)
{
    const OrderedJsonObject body = recordBody(providerId, prefs, m_repo.owner());
    const QString filter = SyncRepo::whereEquals(kProviderId, providerId);
    co_await bestEffort(m_repo.upsert(kChannelPrefs, filter, body, SyncRepo::OnUpdateFailure::Create));
}

QCoro::Task<std::optional<ChannelPrefs>> ChannelPrefsCloud::pull(QString providerId)
{
    const QString filter = SyncRepo::whereEquals(kProviderId, providerId);
    const std::optional<QJsonObject> found = co_await m_repo.findFirst(kChannelPrefs, filter);
    if (!found)
        co_return std::nullopt;
    co_return prefsOfRecord(*found);
}

QCoro::Task<ChannelPrefs> ChannelPrefsCloud::confirmLayOver(QString providerId, ChannelPrefs mine,
                                                            std::optional<ChannelPrefs> base)
{
    const QString filter = SyncRepo::whereEquals(kProviderId, providerId);
    const QString id = QStringLiteral("id");
    QList<QJsonObject> found = co_await m_repo.listConfirmed(kChannelPrefs, filter);
    for (int attempt = 0; attempt < kLayOverTries; ++attempt) {
        const std::optional<ChannelPrefs> held = heldIn(found);
        const ChannelPrefs sent = held ? mine.rebasedOnto(*held, base) : mine;
        const OrderedJsonObject body = recordBody(providerId, sent, m_repo.owner());
        if (found.isEmpty())
            co_await m_repo.createConfirmed(kChannelPrefs, body);
        else
            co_await m_repo.updateConfirmed(kChannelPrefs, recordText(found.first(), id), body);
        for (qsizetype i = 1; i < found.size(); ++i)
            co_await m_repo.removeConfirmed(kChannelPrefs, recordText(found.at(i), id));
        // Another device's change written meanwhile is laid under this one's and sent again.
        found = co_await m_repo.listConfirmed(kChannelPrefs, filter);
        if (found.size() == 1 && prefsOfRecord(found.first()) == sent)
            co_return sent;
    }
    throw Exception(QStringLiteral("The account's line-up filters kept changing as they were sent"));
}

}  // namespace velmora
