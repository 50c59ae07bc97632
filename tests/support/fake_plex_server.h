#pragma once

// A Plex Media Server on a FakeServer, under a path prefix: movie and show sections, shows with seasons
// and episodes, collections, extras, similar items, on-deck, thumbs and media that really plays, direct
// and through the HLS start playlist. JSON with Plex's field names and nesting; a request without the
// server's token gets Plex's 401 page. FakePlexTv is the Plex account, discover and metadata services on
// one FakeServer (their paths do not meet): sign-in, PINs, the account, its resources (XML), the
// watchlist and search.
//
//   FakeServer http;
//   FakePlexServer plex(http);
//   plex.seedLibrary();
//   PlexClient client(plex.url(), plex.token());

#include "fake_media.h"
#include "fake_server.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

namespace velmora::test {

class FakePlexServer
{
public:
    static inline const QByteArray kUnauthorized =
        "<html><head><title>Unauthorized</title></head><body><h1>401 Unauthorized</h1></body></html>";
    static inline const QString kMachineId = QStringLiteral("9f3c2b7d41e04a56b8c1d2e3f4a5b6c7d8e9f001");

    explicit FakePlexServer(FakeServer &http, QString prefix = {}, FakeMedia media = FakeMedia::testClip());
    FakePlexServer(const FakePlexServer &) = delete;
    FakePlexServer &operator=(const FakePlexServer &) = delete;

    [[nodiscard]] QString url() const { return m_http.url(m_prefix); }
    [[nodiscard]] FakeServer &http() { return m_http; }
    [[nodiscard]] const QString &token() const { return m_token; }
    void setToken(const QString &token) { m_token = token; }
    void setPosterPainter(PosterPainter painter) { m_poster = std::move(painter); }

    // Returns the section key.
    QString addSection(const QString &title, const QString &type);
    // The key of the section with the title; empty when there is none.
    [[nodiscard]] QString sectionKey(const QString &title) const;
    // Returns the rating key of each.
    QString addMovie(const QString &sectionKey, const QString &title, int year, qint64 durationSeconds);
    QString addShow(const QString &sectionKey, const QString &title, int year);
    QString addSeason(const QString &showKey, int index);
    QString addEpisode(const QString &seasonKey, int index, const QString &title, qint64 durationSeconds);
    QString addCollection(const QString &sectionKey, const QString &title, const QStringList &ratingKeys);
    QString addExtra(const QString &ratingKey, const QString &title, const QString &subtype);
    void setViewOffset(const QString &ratingKey, qint64 seconds);
    [[nodiscard]] QJsonObject item(const QString &ratingKey) const { return m_items.value(ratingKey); }
    // Sets fields of an item as the server would send them; a null value removes the field.
    void setFields(const QString &ratingKey, const QJsonObject &fields);
    // Two sections (films, shows), six films, two shows with seasons and episodes, a collection, extras,
    // items on deck.
    void seedLibrary();
    // A list's reply (sections, section items, collections, children, on-deck, similar) holds at most this
    // many items (-1: no cap), with "offset" and "totalSize" as a part of a list does; X-Plex-Container-Start
    // and -Size (query or headers) pick the part.
    void capRepliesAt(qsizetype items) { m_replyCap = items; }
    // The "totalSize" a part states, from what the whole list holds (real servers state more or fewer).
    void stateTotalsAs(std::function<qint64(qint64 held)> stated) { m_statedTotal = std::move(stated); }
    // As servers of later releases: a list request without X-Plex-Container-Size is refused with 400.
    void requireContainerSize(bool required = true) { m_sizeRequired = required; }

private:
    [[nodiscard]] FakeReply handle(const CapturedRequest &request);
    [[nodiscard]] FakeReply container(const QString &listName, const QList<QJsonObject> &items,
                                      QJsonObject extra = {}) const;
    [[nodiscard]] FakeReply listPart(const CapturedRequest &request, const QString &listName,
                                     const QList<QJsonObject> &items, QJsonObject extra = {}) const;
    [[nodiscard]] QList<QJsonObject> itemsWhere(const std::function<bool(const QJsonObject &)> &keep) const;
    [[nodiscard]] QJsonObject media(const QString &ratingKey, qint64 durationMs) const;
    QString nextKey();
    QString addItem(QJsonObject item);

    FakeServer &m_http;
    QString m_prefix;
    FakeMedia m_media;
    PosterPainter m_poster = plainPoster;
    QString m_token = QStringLiteral("pms-token-1234567890");
    QList<QJsonObject> m_sections;
    QHash<QString, QJsonObject> m_items;
    QStringList m_order;
    QHash<QString, QStringList> m_collections;   // collection key -> members
    QHash<QString, QList<QJsonObject>> m_extras;
    qsizetype m_replyCap = -1;
    std::function<qint64(qint64)> m_statedTotal;
    bool m_sizeRequired = false;
    int m_serial = 100;
};

class FakePlexTv
{
public:
    static inline const QByteArray kUserUnauthenticated =
        R"({"errors":[{"code":1001,"message":"User could not be authenticated","status":401}]})";

    explicit FakePlexTv(FakeServer &http);
    FakePlexTv(const FakePlexTv &) = delete;
    FakePlexTv &operator=(const FakePlexTv &) = delete;

    [[nodiscard]] QString url() const { return m_http.url(); }
    [[nodiscard]] FakeServer &http() { return m_http; }

    // Returns the account token (one is made when none is given).
    QString addAccount(const QString &login, const QString &password, const QString &email, const QString &username,
                       QString token = {});
    // The resources document /api/resources answers with (as the real service's XML).
    void setResources(const QByteArray &xml) { m_resources = xml; }
    // A resources document with one server device whose connections are given as (uri, local); with an
    // access token it is a server shared by another account, which sends its own token as the real one does.
    [[nodiscard]] static QByteArray resourcesXml(const QString &name, const QString &machineId,
                                                 const QList<QPair<QString, bool>> &connections,
                                                 const QString &accessToken = {});
    // The pin gets the token on the polls-th poll (1 on the first one).
    void claimPinAfter(int polls, const QString &token);
    [[nodiscard]] int pinPolls() const { return m_pinPolls; }
    // The items the account's watchlist holds, by "ratingKey"; removing a key takes its item off.
    void setWatchlist(const QList<QJsonObject> &items);
    [[nodiscard]] const QStringList &watchlistKeys() const { return m_watchlistKeys; }
    void setSearchResults(const QList<QJsonObject> &metadata) { m_search = metadata; }

private:
    struct Account
    {
        QString password;
        QString email;
        QString username;
        QString token;
    };
    [[nodiscard]] const Account *accountOf(const CapturedRequest &request) const;
    [[nodiscard]] static QJsonObject pinJson(qint64 id, const QString &code, const QString &token);

    FakeServer &m_http;
    QHash<QString, Account> m_accounts;   // login -> account
    QByteArray m_resources = "<MediaContainer size=\"0\"></MediaContainer>";
    qint64 m_pinId = 0;
    QString m_pinCode;
    int m_pinPolls = 0;
    int m_claimAfter = -1;
    QString m_claimToken;
    QList<QJsonObject> m_watchlist;
    QStringList m_watchlistKeys;
    QList<QJsonObject> m_search;
};

}  // namespace velmora::test
