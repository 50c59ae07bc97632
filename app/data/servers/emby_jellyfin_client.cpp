#include "data/servers/emby_jellyfin_client.h"

#include "data/servers/library_reply_form.h"
#include "data/servers/page_reader.h"
#include "data/servers/server_platform.h"
#include "data/sources/iptv_provider.h"
#include "platform/install_id.h"

namespace velmora {

using namespace std::chrono_literals;

namespace {

const QString kListA = QStringLiteral(
    "Overview,Genres,Studios,ProductionYear,UserData,MediaSources,RunTimeTicks,SeriesName,IndexNumber,"
    "ParentIndexNumber,People,Taglines,DateCreated,ChildCount,CommunityRating,OfficialRating");
const QString kListB = QStringLiteral(
    "Overview,Genres,Studios,ProductionYear,UserData,RunTimeTicks,SeriesName,IndexNumber,ParentIndexNumber,"
    "DateCreated,OfficialRating");
const QString kListC =
    QStringLiteral("Overview,UserData,RunTimeTicks,IndexNumber,ParentIndexNumber,PremiereDate,ImageTags,OfficialRating");
const QString kListD = QStringLiteral(
    "Overview,Genres,Studios,ProductionYear,UserData,RunTimeTicks,DateCreated,People,Taglines,OfficialRating");
const QString kListE = QStringLiteral(
    "Overview,Genres,Studios,ProductionYear,UserData,RunTimeTicks,CommunityRating,DateCreated,OfficialRating");

QList<QPair<QString, QString>> libraryQuery(const QString &type, qsizetype startIndex)
{
    return {{QStringLiteral("IncludeItemTypes"), type},
            {QStringLiteral("Recursive"), QStringLiteral("true")},
            {QStringLiteral("Fields"), kListA},
            {QStringLiteral("StartIndex"), QString::number(startIndex)},
            {QStringLiteral("Limit"), QString::number(EmbyJellyfinClient::kListPageSize)},
            {QStringLiteral("SortBy"), QStringLiteral("SortName")},
            {QStringLiteral("SortOrder"), QStringLiteral("Ascending")}};
}

// The page of a list that begins at start, as the servers read it.
QList<QPair<QString, QString>> pageOf(QList<QPair<QString, QString>> query, qsizetype start, int size)
{
    query.append({QStringLiteral("StartIndex"), QString::number(start)});
    query.append({QStringLiteral("Limit"), QString::number(size)});
    return query;
}

}  // namespace

EmbyJellyfinClient::EmbyJellyfinClient(QString baseUrl, std::optional<QString> token, std::optional<QString> userId,
                                       EmbyServerKind kind)
    : m_baseUrl(std::move(baseUrl))
    , m_token(std::move(token))
    , m_userId(std::move(userId))
    , m_kind(kind)
    , m_http({.baseUrl = withoutOneTrailingSlash(m_baseUrl),
              .headers = serverHeaders(m_token, m_baseUrl),
              .connectTimeout = 10s,
              .receiveTimeout = 30s,
              .savedSignIn = m_token && !m_token->isEmpty()})
{
}

EmbyJellyfinClient EmbyJellyfinClient::fromProvider(const IptvProvider &source)
{
    const EmbyServerKind kind = source.kind == ProviderKind::jellyfin ? EmbyServerKind::jellyfin : EmbyServerKind::emby;
    return EmbyJellyfinClient(source.server.value_or(QString()), source.token, source.userId, kind);
}

QString EmbyJellyfinClient::deviceId()
{
    return QStringLiteral("velmora-") + mediaServerPlatform().toLower() + QLatin1Char('-') + installId();
}

QString EmbyJellyfinClient::mediaBrowserHeader(const std::optional<QString> &token)
{
    QList<QPair<QString, QString>> parts{{QStringLiteral("Client"), QStringLiteral("Velmorane")},
                                         {QStringLiteral("Device"), mediaServerPlatform()},
                                         {QStringLiteral("DeviceId"), deviceId()},
                                         {QStringLiteral("Version"), QStringLiteral("1.0.0")}};
    if (token && !token->isEmpty())
        parts.append({QStringLiteral("Token"), *token});
    QStringList joined;
    for (const auto &[name, value] : parts)
        joined.append(name + QStringLiteral("=\"") + value + QLatin1Char('"'));
    return QStringLiteral("MediaBrowser ") + joined.join(QStringLiteral(", "));
}

HttpHeaders EmbyJellyfinClient::serverHeaders(const std::optional<QString> &token, const QString &baseUrl)
{
    HttpHeaders headers{{"Accept", "application/json"}, {"Authorization", mediaBrowserHeader(token).toUtf8()}};
    const auto account = accountToken();
    if (account && isLibraryServer(baseUrl))
        headers.append({"X-Velmora-Auth", account->toUtf8()});
    return headers;
}

QString EmbyJellyfinClient::userPath(const QString &rest) const
{
    return QStringLiteral("/Users/") + urlComponent(m_userId.value_or(QString())) + rest;
}

QCoro::Task<QByteArray> EmbyJellyfinClient::replyBody(QString path, QList<QPair<QString, QString>> query,
                                                      std::optional<CancelToken> cancel) const
{
    // A whole library's list may take minutes to come.
    const RequestOptions options{.query = std::move(query), .cancel = std::move(cancel), .deadline = kListDeadline};
    HttpResponse reply = co_await m_http.get(path, options);
    co_return std::move(reply.body);
}

QCoro::Task<QList<EmbyItem>> EmbyJellyfinClient::itemList(QString path, QList<QPair<QString, QString>> query) const
{
    paging::ListPage<EmbyItem> page = co_await itemPage(std::move(path), std::move(query));
    co_return std::move(page.records);
}

QCoro::Task<paging::ListPage<EmbyItem>> EmbyJellyfinClient::itemPage(QString path,
                                                                     QList<QPair<QString, QString>> query) const
{
    const QByteArray body = co_await replyBody(path, std::move(query));
    requireJsonObjectReply(body, path);
    auto page = emby::itemsPageOf(body);
    if (!page)
        failNotALibraryList(path, QStringLiteral("The server's reply has no Items list"));
    co_return std::move(*page);
}

QCoro::Task<QList<EmbyItem>> EmbyJellyfinClient::pagedItems(QString path, PageQuery query,
                                                            paging::OnPageFailure onFailure) const
{
    auto fetch = [client = *this, path, query](qsizetype start) { return client.itemPage(path, query(start)); };
    // The task is made before the await: GCC 12 destroys the arguments of an awaited call twice.
    QCoro::Task<QList<EmbyItem>> reading =
        paging::readPages(paging::PagedList<EmbyItem>(path, paging::itemKeyOf), std::move(fetch), onFailure);
    co_return co_await std::move(reading);
}

QCoro::Task<QList<EmbyItem>> EmbyJellyfinClient::pagedItemsOrEmpty(QString path, PageQuery query) const
{
    try {
        co_return co_await pagedItems(std::move(path), std::move(query), paging::OnPageFailure::keepWhatCame);
    } catch (const Exception &) {
    } catch (const ProgrammingError &) {
    }
    co_return QList<EmbyItem>{};
}

QCoro::Task<QList<EmbyItem>> EmbyJellyfinClient::itemListOrEmpty(QString path,
                                                                 QList<QPair<QString, QString>> query) const
{
    try {
        const RequestOptions options{.query = std::move(query)};
        const HttpResponse reply = co_await m_http.get(path, options);
        co_return emby::listOrItems(reply.body);
    } catch (const Exception &) {
    } catch (const ProgrammingError &) {
    }
    co_return QList<EmbyItem>{};
}

QCoro::Task<QByteArray> EmbyJellyfinClient::replyOrEmpty(QString path, QList<QPair<QString, QString>> query) const
{
    try {
        const RequestOptions options{.query = std::move(query)};
        HttpResponse reply = co_await m_http.get(path, options);
        co_return std::move(reply.body);
    } catch (const Exception &) {
    }
    co_return QByteArray();
}

QCoro::Task<bool> EmbyJellyfinClient::validateSession() const
{
    if (!m_userId || m_userId->isEmpty())
        co_return false;
    try {
        co_await m_http.get(userPath());
    } catch (const HttpException &e) {
        co_return e.status() != 401;
    } catch (const Exception &) {
    }
    co_return true;
}

QCoro::Task<QList<EmbyItem>> EmbyJellyfinClient::movies(qsizetype startIndex) const
{
    return itemList(userPath(QStringLiteral("/Items")), libraryQuery(QStringLiteral("Movie"), startIndex));
}

QCoro::Task<QList<EmbyItem>> EmbyJellyfinClient::series(qsizetype startIndex) const
{
    return itemList(userPath(QStringLiteral("/Items")), libraryQuery(QStringLiteral("Series"), startIndex));
}

QCoro::Task<QByteArray> EmbyJellyfinClient::moviesReply(qsizetype startIndex) const
{
    return replyBody(userPath(QStringLiteral("/Items")), libraryQuery(QStringLiteral("Movie"), startIndex));
}

QCoro::Task<QByteArray> EmbyJellyfinClient::seriesReply(qsizetype startIndex) const
{
    return replyBody(userPath(QStringLiteral("/Items")), libraryQuery(QStringLiteral("Series"), startIndex));
}

QList<QPair<QString, QString>> EmbyJellyfinClient::resumeQuery() const
{
    return {{QStringLiteral("Limit"), QStringLiteral("24")},
            {QStringLiteral("Recursive"), QStringLiteral("true")},
            {QStringLiteral("Fields"), kListB}};
}

QCoro::Task<QList<EmbyItem>> EmbyJellyfinClient::resumeItems() const
{
    return itemList(userPath(QStringLiteral("/Items/Resume")), resumeQuery());
}

QCoro::Task<QByteArray> EmbyJellyfinClient::resumeItemsReply() const
{
    return replyBody(userPath(QStringLiteral("/Items/Resume")), resumeQuery());
}

QList<QPair<QString, QString>> EmbyJellyfinClient::episodesQuery() const
{
    return {{QStringLiteral("UserId"), m_userId.value_or(QString())}, {QStringLiteral("Fields"), kListC}};
}

QCoro::Task<QList<EmbyItem>> EmbyJellyfinClient::episodes(QString seriesId) const
{
    return pagedItems(QStringLiteral("/Shows/") + urlComponent(seriesId) + QStringLiteral("/Episodes"),
                      [query = episodesQuery()](qsizetype start) { return pageOf(query, start, kListPageSize); },
                      paging::OnPageFailure::fail);
}

QCoro::Task<QByteArray> EmbyJellyfinClient::episodesReply(QString seriesId, qsizetype startIndex,
                                                          std::optional<CancelToken> cancel) const
{
    return replyBody(QStringLiteral("/Shows/") + urlComponent(seriesId) + QStringLiteral("/Episodes"),
                     pageOf(episodesQuery(), startIndex, kListPageSize), std::move(cancel));
}

QCoro::Task<QList<EmbyItem>> EmbyJellyfinClient::collections() const
{
    // A page holds what the list was limited to before it was read on.
    return pagedItemsOrEmpty(userPath(QStringLiteral("/Items")), [](qsizetype start) -> QList<QPair<QString, QString>> {
        return {{QStringLiteral("IncludeItemTypes"), QStringLiteral("BoxSet")},
                {QStringLiteral("Recursive"), QStringLiteral("true")},
                {QStringLiteral("SortBy"), QStringLiteral("SortName")},
                {QStringLiteral("SortOrder"), QStringLiteral("Ascending")},
                {QStringLiteral("StartIndex"), QString::number(start)},
                {QStringLiteral("Limit"), QString::number(kCollectionsPageSize)},
                {QStringLiteral("Fields"), QStringLiteral("ChildCount,Overview")}};
    });
}

QList<QPair<QString, QString>> EmbyJellyfinClient::collectionItemsQuery(const QString &collectionId) const
{
    return {{QStringLiteral("ParentId"), collectionId},
            {QStringLiteral("Recursive"), QStringLiteral("true")},
            {QStringLiteral("IncludeItemTypes"), QStringLiteral("Movie")},
            {QStringLiteral("SortBy"), QStringLiteral("PremiereDate,SortName")},
            {QStringLiteral("SortOrder"), QStringLiteral("Ascending")},
            {QStringLiteral("Fields"), kListD}};
}

QList<QPair<QString, QString>> EmbyJellyfinClient::similarQuery() const
{
    return {{QStringLiteral("UserId"), m_userId.value_or(QString())},
            {QStringLiteral("Limit"), QStringLiteral("12")},
            {QStringLiteral("Fields"), kListE}};
}

QCoro::Task<QList<EmbyItem>> EmbyJellyfinClient::collectionItems(QString collectionId) const
{
    return pagedItemsOrEmpty(userPath(QStringLiteral("/Items")),
                             [query = collectionItemsQuery(collectionId)](qsizetype start) {
                                 return pageOf(query, start, kListPageSize);
                             });
}

QCoro::Task<QByteArray> EmbyJellyfinClient::collectionItemsReply(QString collectionId, qsizetype startIndex) const
{
    return replyBody(userPath(QStringLiteral("/Items")), pageOf(collectionItemsQuery(collectionId), startIndex, kListPageSize));
}

QCoro::Task<QList<EmbyItem>> EmbyJellyfinClient::similar(QString itemId) const
{
    return itemListOrEmpty(QStringLiteral("/Items/") + urlComponent(itemId) + QStringLiteral("/Similar"), similarQuery());
}

QCoro::Task<QByteArray> EmbyJellyfinClient::similarReply(QString itemId) const
{
    return replyOrEmpty(QStringLiteral("/Items/") + urlComponent(itemId) + QStringLiteral("/Similar"), similarQuery());
}

QCoro::Task<QList<EmbyItem>> EmbyJellyfinClient::extras(QString itemId, QString kind) const
{
    return itemListOrEmpty(userPath(QStringLiteral("/Items/") + urlComponent(itemId) + QLatin1Char('/') + kind), {});
}

QCoro::Task<QList<EmbyItem>> EmbyJellyfinClient::specialFeatures(QString itemId) const
{
    return extras(std::move(itemId), QStringLiteral("SpecialFeatures"));
}

QCoro::Task<QList<EmbyItem>> EmbyJellyfinClient::localTrailers(QString itemId) const
{
    return extras(std::move(itemId), QStringLiteral("LocalTrailers"));
}

QCoro::Task<QList<EmbyChapter>> EmbyJellyfinClient::chapters(QString itemId, std::optional<CancelToken> cancel) const
{
    try {
        const QString path = userPath(QStringLiteral("/Items/") + urlComponent(itemId));
        const RequestOptions options{.query = {{QStringLiteral("Fields"), QStringLiteral("Chapters")}},
                                     .cancel = std::move(cancel)};
        const HttpResponse reply = co_await m_http.get(path, options);
        co_return emby::chaptersOf(reply.body);
    } catch (const Exception &) {
    }
    co_return QList<EmbyChapter>{};
}

QCoro::Task<bool> EmbyJellyfinClient::setFavorite(QString itemId, bool favourite) const
{
    const QString path = userPath(QStringLiteral("/FavoriteItems/") + urlComponent(itemId));
    try {
        if (favourite)
            co_await m_http.post(path);
        else
            co_await m_http.del(path);
        co_return true;
    } catch (const Exception &) {
    }
    co_return false;
}

bool EmbyJellyfinClient::viaLan() const
{
    return lanProbeResult().value_or(false) && isLibraryServer(m_baseUrl);
}

QString EmbyJellyfinClient::byteBase() const
{
    return viaLan() ? services().lanLibraryServerUrl : m_baseUrl;
}

QString EmbyJellyfinClient::accountSuffix() const
{
    // Inside the home network the library server needs no account proof.
    const auto account = accountToken();
    if (!account || viaLan() || !isLibraryServer(m_baseUrl))
        return {};
    return QStringLiteral("&_pbauth=") + urlComponent(*account);
}

EmbyImageUrls EmbyJellyfinClient::imageUrls() const
{
    return {byteBase() + QStringLiteral("/Items/"), accountSuffix()};
}

QString EmbyJellyfinClient::imageUrl(const QString &itemId, int maxWidth) const
{
    return imageUrls().url(itemId, maxWidth);
}

QString EmbyJellyfinClient::streamUrl(const QString &itemId, const QString &container) const
{
    const QString extension = container.isEmpty() ? QStringLiteral("mkv") : urlComponent(container);
    const QString key = m_kind == EmbyServerKind::jellyfin ? QStringLiteral("ApiKey") : QStringLiteral("api_key");
    return byteBase() + QStringLiteral("/Videos/") + urlComponent(itemId) + QStringLiteral("/stream.") + extension
           + QStringLiteral("?Static=true&") + key + QLatin1Char('=') + urlComponent(m_token.value_or(QString()))
           + QStringLiteral("&DeviceId=") + urlComponent(deviceId()) + accountSuffix();
}

}  // namespace velmora
