/*
 * Gives tests an account cloud held in plain fields. The constructor installs four areas, each
 * with a reference back to the fake, so they share its switches and its call log. Writes go
 * through push() and reads, apart from the subtitle one, through pulled(); both log the call first
 * and only then fail if told to, so a failed attempt still shows in the log. A test sets the
 * fields, runs the code and compares the calls.
 */
#pragma once

// A SyncRepo whose favourites, recents, positions and subtitle preferences answer from fields and record
// every push as "<operation>:<argument>".

#include "data/account/sync/sync_repo.h"
#include "data/favorites/favorites_cloud.h"
#include "data/playback/playback_cloud.h"
#include "data/settings/subtitle_prefs_cloud.h"
#include "platform/errors.h"

#include <QStringList>

namespace velmora::test {

class FakeSyncRepo : public SyncRepo
{
public:
    bool signedIn = true;
    // Favourites, recents and positions fail by throwing; the subtitle preferences answer nullopt
    // instead, the same as when none are stored.
    bool pullFails = false;
    bool pushFails = false;
    QStringList calls;  // pulls as "pull:<kind>", pushes as "<operation>:<argument>"

    QSet<QString> favorites;
    QStringList recents;  // newest first, played a second apart up to kRecentsPlayedBefore
    static constexpr qint64 kRecentsPlayedBefore = 1'600'000'000'000;
    QMap<QString, PlaybackPosition> positions;
    std::optional<QJsonObject> subtitlePrefs;
    QList<QJsonObject> pushedSubtitlePrefs;

    FakeSyncRepo()
    {
        // Each area keeps a reference to this object, so none may be used after the fake is gone.
        setArea<FavoritesCloud>(std::make_shared<Favorites>(*this));
        setArea<RecentsCloud>(std::make_shared<Recents>(*this));
        setArea<PlaybackCloud>(std::make_shared<Playback>(*this));
        setArea<SubtitlePrefsCloud>(std::make_shared<Subtitles>(*this));
    }

    bool isSignedIn() const override { return signedIn; }

private:
    struct Favorites : FavoritesCloud
    {
        explicit Favorites(FakeSyncRepo &fake) : FavoritesCloud(fake), m_fake(fake) {}
        QCoro::Task<> add(QString id) override { return m_fake.push(QStringLiteral("favoriteAdd:") + id); }
        QCoro::Task<> remove(QString id) override { return m_fake.push(QStringLiteral("favoriteRemove:") + id); }
        // Logs the same text as add(), so the call log alone does not tell a confirmed add from a
        // plain one.
        QCoro::Task<> confirmAdd(QString id) override { return m_fake.push(QStringLiteral("favoriteAdd:") + id); }
        QCoro::Task<> confirmRemove(QString id) override
        {
            return m_fake.push(QStringLiteral("favoriteRemove:") + id);
        }
        QCoro::Task<QSet<QString>> pull() override
        {
            m_fake.pulled(QStringLiteral("favorites"));
            co_return m_fake.favorites;
        }
        FakeSyncRepo &m_fake;
    };
    struct Recents : RecentsCloud
    {
        explicit Recents(FakeSyncRepo &fake) : RecentsCloud(fake), m_fake(fake) {}
        QCoro::Task<> push(QString id) override { return m_fake.push(QStringLiteral("recent:") + id); }
        QCoro::Task<> confirmPlayed(QString id, qint64) override { return m_fake.push(QStringLiteral("recent:") + id); }
        // Played a second apart, newest first.
        QCoro::Task<QList<RecentPlay>> pullPlays() override
        {
            m_fake.pulled(QStringLiteral("recents"));
            QList<RecentPlay> plays;
            // Entry 0 gets kRecentsPlayedBefore itself and entry 1 gets 1'599'999'999'000, so
            // sorting by time keeps the order of the list.
            for (qsizetype i = 0; i < m_fake.recents.size(); ++i)
                plays.append({m_fake.recents[i], kRecentsPlayedBefore - i * 1000});
            co_return plays;
        }
        FakeSyncRepo &m_fake;
    };
    struct Playback : PlaybackCloud
    {
        explicit Playback(FakeSyncRepo &fake) : PlaybackCloud(fake), m_fake(fake) {}
        // The position is dropped: the log shows which key was pushed, not where playback stood.
        QCoro::Task<> push(QString key, PlaybackPosition) override
        {
            return m_fake.push(QStringLiteral("playback:") + key);
        }
        QCoro::Task<> remove(QString key) override { return m_fake.push(QStringLiteral("playbackDelete:") + key); }
        QCoro::Task<> confirmPush(QString key, PlaybackPosition position) override { return push(key, position); }
        QCoro::Task<> confirmRemove(QString key) override { return remove(key); }
        QCoro::Task<QMap<QString, PlaybackPosition>> pull() override
        {
            m_fake.pulled(QStringLiteral("playback"));
            co_return m_fake.positions;
        }
        FakeSyncRepo &m_fake;
    };
    struct Subtitles : SubtitlePrefsCloud
    {
        explicit Subtitles(FakeSyncRepo &fake) : SubtitlePrefsCloud(fake), m_fake(fake) {}
        QCoro::Task<> push(QJsonObject data) override
        {
            // Kept before the push can fail, so the data of a failed push is recorded too.
            m_fake.pushedSubtitlePrefs.append(data);
            return m_fake.push(QStringLiteral("subtitlePrefs:"));
        }
        QCoro::Task<> confirmPush(QJsonObject data) override { return push(data); }
        QCoro::Task<> confirmCreate(QJsonObject data) override { return push(data); }
        QCoro::Task<std::optional<QJsonObject>> pull(std::optional<CancelToken>) override
        {
            // Logs by itself because pulled() would throw on pullFails, and this pull reports
            // failure as nullopt.
            m_fake.calls << QStringLiteral("pull:subtitlePrefs");
            if (m_fake.pullFails)
                co_return std::nullopt;
            co_return m_fake.subtitlePrefs;
        }
        FakeSyncRepo &m_fake;
    };

    // The co_return makes this a coroutine: the exception is stored in the task and surfaces where
    // the task is awaited, not at the call. A QCoro task starts at once, so the call is logged
    // even if nobody awaits it.
    QCoro::Task<> push(QString call)
    {
        calls << call;
        if (pushFails)
            throw Exception(QStringLiteral("Connection refused"));
        co_return;
    }
    // An ordinary function that throws straight into the pull() coroutine calling it, whose task
    // then carries the exception.
    void pulled(const QString &kind)
    {
        calls << QStringLiteral("pull:") + kind;
        if (pullFails)
            throw Exception(QStringLiteral("Connection refused"));
    }
};

}  // namespace velmora::test
