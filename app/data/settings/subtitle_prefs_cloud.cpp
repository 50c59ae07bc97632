// The account's copy of the subtitle and playback preferences: the account's one "subtitle_prefs" record,
// the fields under "data".

#include "data/settings/subtitle_prefs_cloud.h"

#include "data/account/sync/cloud_records.h"
#include "data/settings/subtitle_prefs.h"
#include "platform/store/best_effort.h"

namespace velmora {

namespace {

const QString kSubtitlePrefs = QStringLiteral("subtitle_prefs");
// The server scopes the list to the account, so the empty filter finds its one record.
const QString kEveryRecord;

OrderedJsonObject recordBody(const QJsonObject &data, const QString &owner)
{
    static const JsonOrder order{"owner", {"data", SubtitlePrefs::jsonOrder()}};
    return {{{QStringLiteral("owner"), owner}, {QStringLiteral("data"), data}}, order};
}

}  // namespace

QCoro::Task<> SubtitlePrefsCloud::push(QJsonObject data)
{
    const OrderedJsonObject body = recordBody(data, m_repo.owner());
    co_await bestEffort(m_repo.upsert(kSubtitlePrefs, kEveryRecord, body, SyncRepo::OnUpdateFailure::Create));
}

QCoro::Task<> SubtitlePrefsCloud::confirmPush(QJsonObject data)
{
    co_await m_repo.upsertConfirmed(kSubtitlePrefs, kEveryRecord, recordBody(data, m_repo.owner()));
}

QCoro::Task<> SubtitlePrefsCloud::confirmCreate(QJsonObject data)
{
    // Sent again after a lost reply, it finds the record it made.
    const QList<QJsonObject> found = co_await m_repo.listConfirmed(kSubtitlePrefs, kEveryRecord);
    if (found.isEmpty())
        co_await m_repo.createConfirmed(kSubtitlePrefs, recordBody(data, m_repo.owner()));
}

QCoro::Task<std::optional<QJsonObject>> SubtitlePrefsCloud::pull(std::optional<CancelToken> cancel)
{
    const std::optional<QJsonObject> found = co_await m_repo.findFirst(kSubtitlePrefs, kEveryRecord, std::move(cancel));
    if (!found)
        co_return std::nullopt;
    co_return cloud::dataObject(found->value(QStringLiteral("data")));
}

}  // namespace velmora
