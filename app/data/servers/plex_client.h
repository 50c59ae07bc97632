#pragma once

// The client of a Plex Media Server (library sections, items, on-deck, children, collections, extras,
// similar items, image and HLS URLs) and, as static members, of the Plex account service (sign-in, PIN
// linking, the account check and its servers). Nothing is cached here.

#include "data/servers/list_pages.h"
#include "data/servers/plex_resources.h"
#include "data/servers/server_image_urls.h"
#include "platform/net/cancel_token.h"
#include "platform/net/http_client.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace velmora {

struct IptvProvider;

// An item as the server sent it; the catalogue maps the fields it reads.
using PlexItem = QJsonObject;

// Where the Plex services are, and the name failures give the account service.
struct PlexServices
{
    QString accountServiceUrl = QStringLiteral("https://plex.tv");
    QString discoverServiceUrl = QStringLiteral("https://discover.provider.plex.tv");
    QString metadataServiceUrl = QStringLiteral("https://metadata.provider.plex.tv");
    QString accountServiceName = QStringLiteral("Plex");
    // Where the user types a PIN code; it takes only the short codes the PIN start asks for.
    QString linkPageUrl = QStringLiteral("https://plex.tv/link");
};

struct PlexPinTiming
{
    std::chrono::milliseconds interval{2000};
    int attempts = 150;

    bool operator==(const PlexPinTiming &) const = default;
};

// A PIN linking in progress: the code the user enters on the Plex link page, and the wait for the account
// token. Cancelling ends the wait with a failure and no token is adopted after it; closing the code dialog
// does not cancel (the user may still authorise in the browser), quitting the application does.
struct PlexPinStart
{
    QString code;
    qint64 pinId = 0;
    std::function<QCoro::Task<QString>()> poll;
    CancelToken cancel;
};

inline constexpr int kPlexListPageSize = 500;

// The part of a list a request asks for (X-Plex-Container-Start and -Size), sent as headers as Plex's own
// apps send them: servers warn of list requests without a size, and some refuse them.
struct ContainerWindow
{
    qsizetype start = 0;
    int size = kPlexListPageSize;
};

class PlexClient
{
public:
    // "velmora-client-<install id>", one per install as Plex expects.
    [[nodiscard]] static QByteArray clientIdentifier();

    PlexClient(QString baseUrl, QString token);
    [[nodiscard]] static PlexClient fromProvider(const IptvProvider &source);

    [[nodiscard]] const QString &baseUrl() const { return m_baseUrl; }
    [[nodiscard]] const QString &token() const { return m_token; }
    [[nodiscard]] const HttpClient &http() const { return m_http; }

    // Lists are asked for this many items at a time, from the first page on.
    static constexpr int kListPageSize = kPlexListPageSize;

    // These fail when the server does or when the reply has no "MediaContainer". Section items and children
    // come whole, page after page.
    [[nodiscard]] QCoro::Task<QList<PlexItem>> sections() const;
    [[nodiscard]] QCoro::Task<QList<PlexItem>> sectionItems(QString sectionKey, int type) const;
    [[nodiscard]] QCoro::Task<QList<PlexItem>> onDeck() const;
    [[nodiscard]] QCoro::Task<QList<PlexItem>> children(QString ratingKey) const;
    // One page of the same lists, from start, as the bodies came, for the catalogue to read off the UI thread.
    [[nodiscard]] QCoro::Task<QByteArray> sectionItemsReply(QString sectionKey, int type, qsizetype start = 0) const;
    [[nodiscard]] QCoro::Task<QByteArray> childrenReply(QString ratingKey, qsizetype start = 0,
                                                        std::optional<CancelToken> cancel = std::nullopt) const;
    [[nodiscard]] QCoro::Task<QByteArray> onDeckReply() const;
    // One page of collectionItems; fails when the server does.
    [[nodiscard]] QCoro::Task<QByteArray> collectionItemsReply(QString collectionKey, qsizetype start = 0) const;
    // The same reply as similar; empty on any failure.
    [[nodiscard]] QCoro::Task<QByteArray> similarReply(QString ratingKey) const;
    // These give an empty list on any failure; collections and a collection's items come whole, page after
    // page (a page after the first that fails ends the list with what came).
    [[nodiscard]] QCoro::Task<QList<PlexItem>> collections(QString sectionKey) const;
    [[nodiscard]] QCoro::Task<QList<PlexItem>> collectionItems(QString collectionKey) const;
    [[nodiscard]] QCoro::Task<QList<PlexItem>> extras(QString ratingKey) const;
    [[nodiscard]] QCoro::Task<QList<PlexItem>> similar(QString ratingKey) const;
    // The account's watchlist from the discover service (this client's token is the account token);
    // empty on any failure.
    [[nodiscard]] QCoro::Task<QList<PlexItem>> watchlist() const;

    // Empty for no path; an "http" path as it is; else the server, the path and the token.
    [[nodiscard]] QString imageUrl(const std::optional<QString> &path) const;
    // What imageUrl builds from.
    [[nodiscard]] PlexImageUrls imageUrls() const;
    [[nodiscard]] QString hlsUrl(const QString &ratingKey) const;
    // The item's media file itself (its first Media's first Part) with the token, for saving; fails when the
    // server does or lists no file for it.
    [[nodiscard]] QCoro::Task<QString> partFileUrl(QString ratingKey) const;

    // Accept and the X-Plex-* headers in their order; X-Plex-Token only with a non-empty token.
    [[nodiscard]] static HttpHeaders commonHeaders(const std::optional<QString> &token);

    static void setServices(PlexServices services);
    [[nodiscard]] static PlexServices services();

    // --- The Plex account service ----------------------------------------------------------------
    [[nodiscard]] static QCoro::Task<QString> signIn(QString userName, QString password);
    [[nodiscard]] static QCoro::Task<QList<PlexServerEntry>> listServers(QString token);
    [[nodiscard]] static QCoro::Task<PlexPinStart> startPinAuth(PlexPinTiming timing = {});
    // The account's e-mail, else its user name, else empty text.
    [[nodiscard]] static QCoro::Task<QString> verifyAccount(QString token);
    // "Basic " and the Base64 of "<user>:<password>" in UTF-8, as the account service reads it.
    [[nodiscard]] static QByteArray basicCredentials(const QString &userName, const QString &password);

private:
    // A list request carries its window; an item's own request (its metadata) none.
    [[nodiscard]] QCoro::Task<QByteArray> replyBody(QString path, QList<QPair<QString, QString>> query,
                                                    std::optional<ContainerWindow> window,
                                                    std::optional<CancelToken> cancel = std::nullopt) const;
    [[nodiscard]] QCoro::Task<paging::ListPage<PlexItem>> containerPage(QString path,
                                                                        QList<QPair<QString, QString>> query,
                                                                        QString list,
                                                                        std::optional<ContainerWindow> window) const;
    [[nodiscard]] QCoro::Task<QList<PlexItem>> containerList(QString path, QList<QPair<QString, QString>> query,
                                                             QString list,
                                                             std::optional<ContainerWindow> window = std::nullopt) const;
    [[nodiscard]] QCoro::Task<QList<PlexItem>> containerListOrEmpty(
        QString path, QString list, QList<QPair<QString, QString>> query = {},
        std::optional<ContainerWindow> window = std::nullopt) const;
    // Every page of the "Metadata" list at path.
    [[nodiscard]] QCoro::Task<QList<PlexItem>> pagedList(QString path, QList<QPair<QString, QString>> query,
                                                         paging::OnPageFailure onFailure) const;
    [[nodiscard]] QCoro::Task<QList<PlexItem>> pagedListOrEmpty(QString path) const;
    [[nodiscard]] static QString sectionItemsPath(const QString &sectionKey);
    [[nodiscard]] static QString childrenPath(const QString &ratingKey);

    QString m_baseUrl;
    QString m_token;
    HttpClient m_http;
};

namespace plex {

// The objects of the reply's "MediaContainer" list named list; none without a MediaContainer object.
// Malformed JSON throws Exception.
[[nodiscard]] std::optional<QList<PlexItem>> containerItems(const QByteArray &body, const QString &list);
// The same, with the count of the whole list the reply states ("totalSize").
[[nodiscard]] std::optional<paging::ListPage<PlexItem>> containerPage(const QByteArray &body, const QString &list);
[[nodiscard]] HttpHeaders windowHeaders(const ContainerWindow &window);
// The "key" of the first Part of the first Media entry; empty when either list is missing or empty.
[[nodiscard]] QString partKeyOf(const PlexItem &item);

}  // namespace plex

}  // namespace velmora
