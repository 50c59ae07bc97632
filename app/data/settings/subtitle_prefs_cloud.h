#pragma once

// The account's copy of the subtitle and playback preferences, over the sync repo's collections. They
// travel for the built-in profile only (the store decides that).

#include "data/account/sync/sync_repo.h"

#include <QJsonObject>

namespace velmora {

class SubtitlePrefsCloud
{
public:
    explicit SubtitlePrefsCloud(SyncRepo &repo) : m_repo(repo) {}
    virtual ~SubtitlePrefsCloud() = default;

    // Swallows its failures.
    [[nodiscard]] virtual QCoro::Task<> push(QJsonObject data);
    // The form an outbox sends: its failures reach it, and sending it again does no harm.
    [[nodiscard]] virtual QCoro::Task<> confirmPush(QJsonObject data);
    // As confirmPush, only while the account holds no record.
    [[nodiscard]] virtual QCoro::Task<> confirmCreate(QJsonObject data);
    // None when there is no record, it is malformed or the look-up fails or is cancelled.
    [[nodiscard]] virtual QCoro::Task<std::optional<QJsonObject>> pull(std::optional<CancelToken> cancel = std::nullopt);

private:
    SyncRepo &m_repo;
};

}  // namespace velmora
