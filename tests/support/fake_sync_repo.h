#pragma once

// A SyncRepo that answers from fields and records every push as "<operation>:<argument>".

#include "data/account/sync/sync_repo.h"
#include "platform/errors.h"

#include <QStringList>

namespace velmora::test {

class FakeSyncRepo : public SyncRepo
{
public:
    bool signedIn = true;
    bool pullFails = false;
    bool pushFails = false;
    QStringList calls;  // pulls as "pull:<kind>", pushes as "<operation>:<argument>"

    QSet<QString> favorites;
    QStringList recents;
    QMap<QString, PlaybackPosition> positions;
    std::optional<QJsonObject> subtitlePrefs;
    QList<QJsonObject> pushedSubtitlePrefs;

    bool isSignedIn() const override { return signedIn; }

    QCoro::Task<> pushFavoriteAdd(QString id) override { return push(QStringLiteral("favoriteAdd:") + id); }
    QCoro::Task<> pushFavoriteRemove(QString id) override { return push(QStringLiteral("favoriteRemove:") + id); }
    QCoro::Task<QSet<QString>> pullFavorites() override
    {
        pulled(QStringLiteral("favorites"));
        co_return favorites;
    }
    QCoro::Task<> pushRecent(QString id) override { return push(QStringLiteral("recent:") + id); }
    QCoro::Task<QStringList> pullRecents() override
    {
        pulled(QStringLiteral("recents"));
        co_return recents;
    }
    QCoro::Task<> pushPlayback(QString key, PlaybackPosition) override { return push(QStringLiteral("playback:") + key); }
    QCoro::Task<> pushPlaybackDelete(QString key) override { return push(QStringLiteral("playbackDelete:") + key); }
    QCoro::Task<QMap<QString, PlaybackPosition>> pullPlayback() override
    {
        pulled(QStringLiteral("playback"));
        co_return positions;
    }
    QCoro::Task<> pushSubtitlePrefs(QJsonObject data) override
    {
        pushedSubtitlePrefs.append(data);
        return push(QStringLiteral("subtitlePrefs:"));
    }
    QCoro::Task<std::optional<QJsonObject>> pullSubtitlePrefs() override
    {
        calls << QStringLiteral("pull:subtitlePrefs");
        if (pullFails)
            co_return std::nullopt;
        co_return subtitlePrefs;
    }

private:
    QCoro::Task<> push(QString call)
    {
        calls << call;
        if (pushFails)
            throw Exception(QStringLiteral("Connection refused"));
        co_return;
    }
    void pulled(const QString &kind)
    {
        calls << QStringLiteral("pull:") + kind;
        if (pullFails)
            throw Exception(QStringLiteral("Connection refused"));
    }
};

}  // namespace velmora::test
