#pragma once

// The client of the REST API that Emby and Jellyfin servers share: sign-in, the user's films, series,
// episodes and resume items, collections, similar items, extras, chapters, favourites, and the image
// and stream URLs. Static members sign in through Emby Connect and probe the account's library server on
// the home network once per process. Nothing is cached here.
//
// The account's library server is told apart by its address: a request to it carries the account token
// ("X-Velmora-Auth"), and its image and stream URLs carry it as "_pbauth" unless they go to the LAN server.

#include "data/servers/emby_items.h"
#include "data/servers/server_image_urls.h"
#include "platform/net/http_client.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace velmora {

struct IptvProvider;

// What a sign-in gives: the access token and the user id it belongs to.
struct EmbyLogin
{
    QString accessToken;
    QString userId;

    friend bool operator==(const EmbyLogin &, const EmbyLogin &) = default;
};

// Where the account's services are; each is empty until the build (VELMORA_LAN_LIBRARY_SERVER_URL,
// VELMORA_EMBY_CONNECT_URL) or provisioning sets it.
struct EmbyServices
{
    QString libraryServerUrl;      // the account's library server
    QString lanLibraryServerUrl;   // the same server inside the home network; none: no probe
    QString connectServiceUrl;     // the Emby Connect service; none: Emby Connect is not offered

    [[nodiscard]] static EmbyServices fromBuild();
};

// Which of the two servers a client speaks to. They share the API, but not the name of a key in an address:
// Jellyfin reads only "ApiKey" (its legacy "api_key" is off by default since 12.0), Emby only "api_key".
enum class EmbyServerKind { emby, jellyfin };

class EmbyJellyfinClient
{
public:
    EmbyJellyfinClient(QString baseUrl, std::optional<QString> token, std::optional<QString> userId,
                       EmbyServerKind kind);
    [[nodiscard]] static EmbyJellyfinClient fromProvider(const IptvProvider &source);

    [[nodiscard]] const QString &baseUrl() const { return m_baseUrl; }
    [[nodiscard]] const std::optional<QString> &token() const { return m_token; }
    [[nodiscard]] const std::optional<QString> &userId() const { return m_userId; }
    [[nodiscard]] EmbyServerKind kind() const { return m_kind; }
    [[nodiscard]] const HttpClient &http() const { return m_http; }

    // False without a request when there is no user id; false on 401; true on success and on every other
    // failure (an unreachable server keeps the login).
    [[nodiscard]] QCoro::Task<bool> validateSession() const;
    // The film, series and episode lists and a collection's films come a page of this many at a time, from
    // startIndex in their order; the collections, a page of kCollectionsPageSize.
    static constexpr int kListPageSize = 500;
    static constexpr int kCollectionsPageSize = 200;

    // These fail when the server does, or when the reply has no "Items" list. The episodes come whole, page
    // after page.
    [[nodiscard]] QCoro::Task<QList<EmbyItem>> movies(qsizetype startIndex = 0) const;
    [[nodiscard]] QCoro::Task<QList<EmbyItem>> series(qsizetype startIndex = 0) const;
    [[nodiscard]] QCoro::Task<QList<EmbyItem>> resumeItems() const;
    [[nodiscard]] QCoro::Task<QList<EmbyItem>> episodes(QString seriesId) const;
    // The same requests' reply bodies as they came, for the catalogue to read off the UI thread.
    [[nodiscard]] QCoro::Task<QByteArray> moviesReply(qsizetype startIndex = 0) const;
    [[nodiscard]] QCoro::Task<QByteArray> seriesReply(qsizetype startIndex = 0) const;
    [[nodiscard]] QCoro::Task<QByteArray> episodesReply(QString seriesId, qsizetype startIndex = 0,
                                                        std::optional<CancelToken> cancel = std::nullopt) const;
    [[nodiscard]] QCoro::Task<QByteArray> resumeItemsReply() const;
    // One page of collectionItems; fails when the server does.
    [[nodiscard]] QCoro::Task<QByteArray> collectionItemsReply(QString collectionId, qsizetype startIndex = 0) const;
    // The same reply as similar; empty on any failure.
    [[nodiscard]] QCoro::Task<QByteArray> similarReply(QString itemId) const;
    // These give an empty list on any failure; the collections and a collection's films come whole, page after
    // page (a page after the first that fails ends the list with what came).
    [[nodiscard]] QCoro::Task<QList<EmbyItem>> collections() const;
    [[nodiscard]] QCoro::Task<QList<EmbyItem>> collectionItems(QString collectionId) const;
    [[nodiscard]] QCoro::Task<QList<EmbyItem>> similar(QString itemId) const;
    [[nodiscard]] QCoro::Task<QList<EmbyItem>> specialFeatures(QString itemId) const;
    [[nodiscard]] QCoro::Task<QList<EmbyItem>> localTrailers(QString itemId) const;
    [[nodiscard]] QCoro::Task<QList<EmbyChapter>> chapters(QString itemId,
                                                           std::optional<CancelToken> cancel = std::nullopt) const;
    // True on success, false on any failure.
    [[nodiscard]] QCoro::Task<bool> setFavorite(QString itemId, bool favourite) const;

    [[nodiscard]] QString imageUrl(const QString &itemId, int maxWidth) const;
    // What imageUrl builds from, taken now.
    [[nodiscard]] EmbyImageUrls imageUrls() const;
    // An empty container plays as mkv. The key goes as the server's kind reads it.
    [[nodiscard]] QString streamUrl(const QString &itemId, const QString &container) const;

    // --- Process-wide ----------------------------------------------------------------------------
    // The account server's auth token; an empty one counts as none (signed out).
    static void setAccountToken(std::optional<QString> token);
    [[nodiscard]] static std::optional<QString> accountToken();
    static void setServices(EmbyServices services);
    [[nodiscard]] static EmbyServices services();
    // Whether there is an Emby Connect service to sign in with.
    [[nodiscard]] static bool connectOffered();
    // Whether url is the account's library server (blanks at both ends and trailing "/" ignored).
    [[nodiscard]] static bool isLibraryServer(const QString &url);

    // "velmora-<platform>-<install id>": Jellyfin signs out other tokens of the same user and DeviceId.
    [[nodiscard]] static QString deviceId();
    // The "Authorization" value; the Token part only with a non-empty token.
    [[nodiscard]] static QString mediaBrowserHeader(const std::optional<QString> &token);

    [[nodiscard]] static QCoro::Task<EmbyLogin> authenticate(QString baseUrl, QString userName, QString password);
    [[nodiscard]] static QCoro::Task<EmbyLogin> connectAuthenticate(QString nameOrEmail, QString password);
    // The reply's server objects ("Url", "LocalAddress", "Name", "AccessKey" ...).
    [[nodiscard]] static QCoro::Task<QList<QJsonObject>> connectListServers(QString connectToken,
                                                                           QString connectUserId);
    [[nodiscard]] static QCoro::Task<EmbyLogin> connectExchange(QString accessKey, QString connectUserId,
                                                                QString serverUrl);

    // Whether the LAN library server answers. One request per process; callers meanwhile share it.
    [[nodiscard]] static QCoro::Task<bool> probeLan();
    // The probe's result once it finished.
    [[nodiscard]] static std::optional<bool> lanProbeResult();
    // Forgets the probe (tests only: a process probes once).
    static void resetLanProbeForTests();

private:
    // Accept, the MediaBrowser header, and the account proof when baseUrl is the account's library.
    [[nodiscard]] static HttpHeaders serverHeaders(const std::optional<QString> &token, const QString &baseUrl);
    [[nodiscard]] QString userPath(const QString &rest = {}) const;
    [[nodiscard]] QCoro::Task<QList<EmbyItem>> itemList(QString path, QList<QPair<QString, QString>> query) const;
    [[nodiscard]] QCoro::Task<QByteArray> replyBody(QString path, QList<QPair<QString, QString>> query,
                                                    std::optional<CancelToken> cancel = std::nullopt) const;
    [[nodiscard]] QCoro::Task<QList<EmbyItem>> itemListOrEmpty(QString path,
                                                               QList<QPair<QString, QString>> query) const;
    [[nodiscard]] QCoro::Task<paging::ListPage<EmbyItem>> itemPage(QString path,
                                                                   QList<QPair<QString, QString>> query) const;
    // The query of the page that begins at start.
    using PageQuery = std::function<QList<QPair<QString, QString>>(qsizetype start)>;
    // Every page of the list at path.
    [[nodiscard]] QCoro::Task<QList<EmbyItem>> pagedItems(QString path, PageQuery query,
                                                          paging::OnPageFailure onFailure) const;
    [[nodiscard]] QCoro::Task<QList<EmbyItem>> pagedItemsOrEmpty(QString path, PageQuery query) const;
    [[nodiscard]] QList<QPair<QString, QString>> episodesQuery() const;
    [[nodiscard]] QCoro::Task<QByteArray> replyOrEmpty(QString path, QList<QPair<QString, QString>> query) const;
    [[nodiscard]] QList<QPair<QString, QString>> collectionItemsQuery(const QString &collectionId) const;
    [[nodiscard]] QList<QPair<QString, QString>> similarQuery() const;
    [[nodiscard]] QList<QPair<QString, QString>> resumeQuery() const;
    [[nodiscard]] QCoro::Task<QList<EmbyItem>> extras(QString itemId, QString kind) const;
    // The address that image and stream bytes come from, and the "_pbauth" suffix it needs.
    [[nodiscard]] bool viaLan() const;
    [[nodiscard]] QString byteBase() const;
    [[nodiscard]] QString accountSuffix() const;

    QString m_baseUrl;
    std::optional<QString> m_token;
    std::optional<QString> m_userId;
    EmbyServerKind m_kind;
    HttpClient m_http;
};

}  // namespace velmora
