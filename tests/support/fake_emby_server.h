#pragma once

// An Emby / Jellyfin server on a FakeServer, under a path prefix: users who sign in by name and password,
// a library of films, series, seasons, episodes and collections with the real servers' field names and
// casing, resume items, favourites, chapters, extras, posters and streams that really play. A request
// without a valid token gets 401 with the real servers' text. Faults go on the FakeServer (its routes
// added later win). FakeEmbyConnect is the Emby Connect service on a FakeServer of its own.
//
//   FakeServer http;
//   FakeEmbyServer emby(http);
//   const QString alice = emby.addUser("alice", "secret");
//   emby.seedLibrary();
//   EmbyJellyfinClient client(emby.url(), emby.tokenFor(alice), alice);

#include "fake_media.h"
#include "fake_server.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

namespace velmora::test {

class FakeEmbyServer
{
public:
    static inline const QByteArray kBadToken = "Access token is invalid or expired.";
    static inline const QByteArray kBadLogin = "Invalid username or password entered.";
    static inline const QString kServerId = QStringLiteral("5c2a8f0e6b1d4f3a9e7c0b2d4a6f8e10");
    static constexpr qint64 kTicksPerSecond = 10'000'000;

    explicit FakeEmbyServer(FakeServer &http, QString prefix = {}, FakeMedia media = FakeMedia::testClip());
    FakeEmbyServer(const FakeEmbyServer &) = delete;
    FakeEmbyServer &operator=(const FakeEmbyServer &) = delete;

    // Where a request's token is read: everywhere either server reads one (the default), or only where the
    // current release of one of them does (Jellyfin 12: the MediaBrowser header and "ApiKey"; Emby: that
    // header, the X-Emby-Token and X-MediaBrowser-Token headers and "api_key").
    enum class Keys { any, emby, jellyfin };

    [[nodiscard]] QString url() const { return m_http.url(m_prefix); }
    [[nodiscard]] FakeServer &http() { return m_http; }
    [[nodiscard]] const QString &prefix() const { return m_prefix; }
    void readKeysAs(Keys keys) { m_keys = keys; }
    // Item lists (films, series, collections and their films) and a series' episodes send at most this many
    // items a reply, whatever the Limit asked (-1: no cap).
    void capRepliesAt(qsizetype items) { m_replyCap = items; }
    // The "TotalRecordCount" lists state, from what they hold (real servers state more, fewer or 0).
    void stateTotalsAs(std::function<qint64(qint64 held)> stated) { m_statedTotal = std::move(stated); }
    void setPosterPainter(PosterPainter painter) { m_poster = std::move(painter); }

    // Returns the user id (32 hex digits, as the servers make them).
    QString addUser(const QString &name, const QString &password);
    // A token valid for the user, as AuthenticateByName would give. A sign-in by name, as on Jellyfin,
    // ends the user's other tokens made by sign-in with the same DeviceId.
    [[nodiscard]] QString tokenFor(const QString &userId);
    void revokeTokens();

    // Items, each with "Id" (made when absent), "Type" and the fields a real server sends.
    QString addItem(QJsonObject item);
    [[nodiscard]] QJsonObject item(const QString &id) const { return m_items.value(id); }
    // The ids of every item of that "Type" ("Episode", "Movie" ...), in no set order.
    [[nodiscard]] QStringList itemIdsOfType(const QString &type) const;
    QString addMovie(const QString &name, int year, qint64 runtimeSeconds, const QString &overview = {});
    QString addSeries(const QString &name, int year, const QString &overview = {});
    QString addSeason(const QString &seriesId, int number);
    QString addEpisode(const QString &seasonId, int number, const QString &name, qint64 runtimeSeconds);
    QString addCollection(const QString &name, const QStringList &movieIds);
    void setResume(const QString &itemId, qint64 positionSeconds);
    // As the user's client marking it on the server ("IsFavorite" in its user data).
    void setFavourite(const QString &userId, const QString &itemId);
    // The id of the first item of that "Name"; empty when there is none.
    [[nodiscard]] QString itemNamed(const QString &name) const;
    void setChapters(const QString &itemId, const QList<QPair<QString, qint64>> &nameAndTicks);
    void addSpecialFeature(const QString &itemId, const QString &name, const QString &extraType);
    void addTrailer(const QString &itemId, const QString &name);
    // A small library: six films, two series with seasons and episodes, a collection, resume items.
    void seedLibrary();

    // "ExchangeKey" of a Connect server: exchanges for a login of the local user.
    void addConnectLink(const QString &accessKey, const QString &connectUserId, const QString &localUserId);

private:
    [[nodiscard]] FakeReply handle(const CapturedRequest &request);
    [[nodiscard]] std::optional<QString> userOfRequest(const CapturedRequest &request) const;
    [[nodiscard]] FakeReply itemsReply(const CapturedRequest &request, const QString &userId) const;
    [[nodiscard]] QJsonObject withUserData(QJsonObject item, const QString &userId) const;
    [[nodiscard]] QJsonObject withUserData(QJsonObject item, const QString &userId,
                                           const QHash<QString, int> &episodeCounts) const;
    // Series id -> how many episodes it has.
    [[nodiscard]] QHash<QString, int> episodeCounts() const;
    // In the order added, with the user's data, or as stored.
    [[nodiscard]] QList<QJsonObject> itemsWhere(const std::function<bool(const QJsonObject &)> &keep,
                                                const QString &userId) const;
    [[nodiscard]] QList<QJsonObject> itemsWhere(const std::function<bool(const QJsonObject &)> &keep) const;
    // With a user, the items go out with that user's data.
    [[nodiscard]] FakeReply list(const QList<QJsonObject> &items, qsizetype limit = -1, qsizetype start = 0,
                                 const QString &userId = {}) const;
    // The part of items the request's StartIndex and Limit pick, within the reply cap.
    [[nodiscard]] FakeReply page(const CapturedRequest &request, const QList<QJsonObject> &items,
                                 const QString &userId) const;
    QString nextId();

    struct User
    {
        QString name;
        QString password;
    };

    FakeServer &m_http;
    QString m_prefix;
    FakeMedia m_media;
    Keys m_keys = Keys::any;
    qsizetype m_replyCap = -1;
    std::function<qint64(qint64)> m_statedTotal;
    PosterPainter m_poster = plainPoster;
    QHash<QString, User> m_users;
    QHash<QString, QString> m_tokens;   // token -> user id
    QHash<QString, QString> m_tokenDevices;   // token of a sign-in -> the DeviceId it was made for
    int m_tokenSerial = 0;
    QHash<QString, QJsonObject> m_items;
    QStringList m_order;
    QHash<QString, qint64> m_resumeTicks;
    QHash<QString, QSet<QString>> m_favourites;   // user -> item ids
    QHash<QString, QList<QJsonObject>> m_specialFeatures;
    QHash<QString, QList<QJsonObject>> m_trailers;
    QHash<QString, QPair<QString, QString>> m_connectLinks;   // access key -> (connect user, local user)
    int m_serial = 0;
};

// The Emby Connect service: accounts by name or e-mail, and the servers linked to each.
class FakeEmbyConnect
{
public:
    explicit FakeEmbyConnect(FakeServer &http);

    [[nodiscard]] QString url() const { return m_http.url(); }
    // Returns the Connect user id.
    QString addAccount(const QString &nameOrEmail, const QString &password);
    void linkServer(const QString &connectUserId, const QJsonObject &server);
    [[nodiscard]] QString tokenFor(const QString &connectUserId) const { return QStringLiteral("ct-") + connectUserId; }

private:
    FakeServer &m_http;
    QHash<QString, QPair<QString, QString>> m_accounts;   // name -> (password, id)
    QHash<QString, QList<QJsonObject>> m_servers;
};

}  // namespace velmora::test
