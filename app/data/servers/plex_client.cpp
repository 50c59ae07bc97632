#include "data/servers/plex_client.h"

#include "data/servers/library_reply_form.h"
#include "data/servers/page_reader.h"
#include "data/servers/server_platform.h"
#include "data/sources/iptv_provider.h"
#include "platform/install_id.h"
#include "platform/json_values.h"

#include <QJsonArray>

namespace velmora {

using namespace std::chrono_literals;

namespace {

PlexServices &plexServicesSlot()
{
    static PlexServices services;
    return services;
}

QList<PlexItem> containerObjectsOf(const QJsonValue &list)
{
    QList<PlexItem> items;
    for (const QJsonValue &value : list.toArray()) {
        if (value.isObject())
            items.append(value.toObject());
    }
    return items;
}

}  // namespace

namespace plex {

std::optional<QList<PlexItem>> containerItems(const QByteArray &body, const QString &list)
{
    std::optional<paging::ListPage<PlexItem>> page = containerPage(body, list);
    if (!page)
        return std::nullopt;
    return std::move(page->records);
}

std::optional<paging::ListPage<PlexItem>> containerPage(const QByteArray &body, const QString &list)
{
    const QJsonDocument document = parseJson(body, QStringLiteral("Plex reply"));
    const QJsonValue container = document.object().value(QLatin1String("MediaContainer"));
    if (!container.isObject())
        return std::nullopt;
    paging::ListPage<PlexItem> page{containerObjectsOf(container.toObject().value(list)), std::nullopt};
    // A total too large to hold is no total: the list is read to its end all the same.
    page.total = jsonValueAsFittingInt(container.toObject().value(QLatin1String("totalSize")));
    return page;
}

HttpHeaders windowHeaders(const ContainerWindow &window)
{
    return {{"X-Plex-Container-Start", QByteArray::number(window.start)},
            {"X-Plex-Container-Size", QByteArray::number(window.size)}};
}

QString partKeyOf(const PlexItem &item)
{
    const QJsonArray media = item.value(QLatin1String("Media")).toArray();
    if (media.isEmpty() || !media.first().isObject())
        return {};
    const QJsonArray parts = media.first().toObject().value(QLatin1String("Part")).toArray();
    if (parts.isEmpty() || !parts.first().isObject())
        return {};
    return jsonValueAsText(parts.first().toObject().value(QLatin1String("key")));
}

}  // namespace plex

PlexClient::PlexClient(QString baseUrl, QString token)
    : m_baseUrl(std::move(baseUrl))
    , m_token(std::move(token))
    , m_http({.baseUrl = withoutOneTrailingSlash(m_baseUrl),
              .headers = commonHeaders(m_token),
              .connectTimeout = 10s,
              .receiveTimeout = 30s,
              .savedSignIn = !m_token.isEmpty()})
{
}

PlexClient PlexClient::fromProvider(const IptvProvider &source)
{
    return PlexClient(source.server.value_or(QString()), source.token.value_or(QString()));
}

QByteArray PlexClient::clientIdentifier()
{
    return QByteArrayLiteral("velmora-client-") + installId().toUtf8();
}

HttpHeaders PlexClient::commonHeaders(const std::optional<QString> &token)
{
    const QByteArray device = mediaServerPlatform().toUtf8();
    HttpHeaders headers{{"Accept", "application/json"},
                        {"X-Plex-Client-Identifier", clientIdentifier()},
                        {"X-Plex-Product", "Velmorane"},
                        {"X-Plex-Version", "1.0.0"},
                        {"X-Plex-Platform", device},
                        {"X-Plex-Device", device},
                        {"X-Plex-Device-Name", "Velmorane"}};
    if (token && !token->isEmpty())
        headers.append({"X-Plex-Token", token->toUtf8()});
    return headers;
}

void PlexClient::setServices(PlexServices services)
{
    plexServicesSlot() = std::move(services);
}

PlexServices PlexClient::services()
{
    return plexServicesSlot();
}

QCoro::Task<QByteArray> PlexClient::replyBody(QString path, QList<QPair<QString, QString>> query,
                                              std::optional<ContainerWindow> window,
                                              std::optional<CancelToken> cancel) const
{
    // A whole library's list may take minutes to come.
    RequestOptions options{.query = std::move(query), .cancel = std::move(cancel), .deadline = kListDeadline};
    if (window)
        options.headers = plex::windowHeaders(*window);
    HttpResponse reply = co_await m_http.get(path, options);
    co_return std::move(reply.body);
}

QCoro::Task<paging::ListPage<PlexItem>> PlexClient::containerPage(QString path, QList<QPair<QString, QString>> query,
                                                                  QString list, std::optional<ContainerWindow> window) const
{
    const QByteArray body = co_await replyBody(path, std::move(query), window);
    const QString what = QStringLiteral("Plex ") + path;
    requireJsonObjectReply(body, what);
    auto page = plex::containerPage(body, list);
    if (!page)
        failNotALibraryList(what, QStringLiteral("The Plex server's reply has no MediaContainer"));
    co_return std::move(*page);
}

QCoro::Task<QList<PlexItem>> PlexClient::containerList(QString path, QList<QPair<QString, QString>> query,
                                                       QString list, std::optional<ContainerWindow> window) const
{
    paging::ListPage<PlexItem> page = co_await containerPage(std::move(path), std::move(query), std::move(list), window);
    co_return std::move(page.records);
}

QCoro::Task<QList<PlexItem>> PlexClient::pagedList(QString path, QList<QPair<QString, QString>> query,
                                                   paging::OnPageFailure onFailure) const
{
    auto fetch = [client = *this, path, query](qsizetype start) {
        return client.containerPage(path, query, QStringLiteral("Metadata"), ContainerWindow{start});
    };
    // The task is made before the await: GCC 12 destroys the arguments of an awaited call twice.
    QCoro::Task<QList<PlexItem>> reading = paging::readPages(
        paging::PagedList<PlexItem>(QStringLiteral("Plex ") + path, paging::itemKeyOf), std::move(fetch), onFailure);
    co_return co_await std::move(reading);
}

QCoro::Task<QList<PlexItem>> PlexClient::pagedListOrEmpty(QString path) const
{
    try {
        co_return co_await pagedList(std::move(path), {}, paging::OnPageFailure::keepWhatCame);
    } catch (const Exception &) {
    } catch (const ProgrammingError &) {
    }
    co_return QList<PlexItem>{};
}

QCoro::Task<QList<PlexItem>> PlexClient::containerListOrEmpty(QString path, QString list,
                                                              QList<QPair<QString, QString>> query,
                                                              std::optional<ContainerWindow> window) const
{
    try {
        co_return co_await containerList(std::move(path), std::move(query), std::move(list), window);
    } catch (const Exception &) {
    } catch (const ProgrammingError &) {
    }
    co_return QList<PlexItem>{};
}

QCoro::Task<QList<PlexItem>> PlexClient::sections() const
{
    // A server holds a handful of sections: one page holds them all.
    return containerList(QStringLiteral("/library/sections"), {}, QStringLiteral("Directory"), ContainerWindow{});
}

QString PlexClient::sectionItemsPath(const QString &sectionKey)
{
    return QStringLiteral("/library/sections/") + urlComponent(sectionKey) + QStringLiteral("/all");
}

QCoro::Task<QList<PlexItem>> PlexClient::sectionItems(QString sectionKey, int type) const
{
    return pagedList(sectionItemsPath(sectionKey), {{QStringLiteral("type"), QString::number(type)}},
                     paging::OnPageFailure::fail);
}

QCoro::Task<QByteArray> PlexClient::sectionItemsReply(QString sectionKey, int type, qsizetype start) const
{
    return replyBody(sectionItemsPath(sectionKey), {{QStringLiteral("type"), QString::number(type)}},
                     ContainerWindow{start});
}

QCoro::Task<QList<PlexItem>> PlexClient::onDeck() const
{
    return containerList(QStringLiteral("/library/onDeck"), {{QStringLiteral("X-Plex-Container-Size"), QStringLiteral("24")}},
                         QStringLiteral("Metadata"), ContainerWindow{0, 24});
}

QCoro::Task<QByteArray> PlexClient::onDeckReply() const
{
    return replyBody(QStringLiteral("/library/onDeck"), {{QStringLiteral("X-Plex-Container-Size"), QStringLiteral("24")}},
                     ContainerWindow{0, 24});
}

QCoro::Task<QByteArray> PlexClient::collectionItemsReply(QString collectionKey, qsizetype start) const
{
    return childrenReply(std::move(collectionKey), start);
}

QCoro::Task<QByteArray> PlexClient::similarReply(QString ratingKey) const
{
    const QString path = QStringLiteral("/library/metadata/") + urlComponent(ratingKey) + QStringLiteral("/similar");
    QList<QPair<QString, QString>> query{{QStringLiteral("X-Plex-Container-Size"), QStringLiteral("12")}};
    try {
        co_return co_await replyBody(path, std::move(query), ContainerWindow{0, 12});
    } catch (const Exception &) {
    }
    co_return QByteArray();
}

QString PlexClient::childrenPath(const QString &ratingKey)
{
    return QStringLiteral("/library/metadata/") + urlComponent(ratingKey) + QStringLiteral("/children");
}

QCoro::Task<QList<PlexItem>> PlexClient::children(QString ratingKey) const
{
    return pagedList(childrenPath(ratingKey), {}, paging::OnPageFailure::fail);
}

QCoro::Task<QByteArray> PlexClient::childrenReply(QString ratingKey, qsizetype start,
                                                  std::optional<CancelToken> cancel) const
{
    return replyBody(childrenPath(ratingKey), {}, ContainerWindow{start}, std::move(cancel));
}

QCoro::Task<QList<PlexItem>> PlexClient::collections(QString sectionKey) const
{
    return pagedListOrEmpty(QStringLiteral("/library/sections/") + urlComponent(sectionKey) + QStringLiteral("/collections"));
}

QCoro::Task<QList<PlexItem>> PlexClient::collectionItems(QString collectionKey) const
{
    return pagedListOrEmpty(childrenPath(collectionKey));
}

QCoro::Task<QList<PlexItem>> PlexClient::extras(QString ratingKey) const
{
    const QString path = QStringLiteral("/library/metadata/") + urlComponent(ratingKey);
    const QList<QPair<QString, QString>> query{{QStringLiteral("includeExtras"), QStringLiteral("1")},
                                               {QStringLiteral("asyncAugmentMetadata"), QStringLiteral("0")}};
    const QList<PlexItem> items = co_await containerListOrEmpty(path, QStringLiteral("Metadata"), query);
    if (items.isEmpty())
        co_return QList<PlexItem>{};
    co_return containerObjectsOf(items.first().value(QLatin1String("Extras")).toObject().value(QLatin1String("Metadata")));
}

QCoro::Task<QList<PlexItem>> PlexClient::similar(QString ratingKey) const
{
    return containerListOrEmpty(
        QStringLiteral("/library/metadata/") + urlComponent(ratingKey) + QStringLiteral("/similar"),
        QStringLiteral("Metadata"), {{QStringLiteral("X-Plex-Container-Size"), QStringLiteral("12")}},
        ContainerWindow{0, 12});
}

PlexImageUrls PlexClient::imageUrls() const
{
    return {m_baseUrl, QStringLiteral("?X-Plex-Token=") + m_token};
}

QString PlexClient::imageUrl(const std::optional<QString> &path) const
{
    return path ? imageUrls().url(*path) : QString();
}

QString PlexClient::hlsUrl(const QString &ratingKey) const
{
    const QList<QPair<QString, QString>> parameters{
        {QStringLiteral("path"), QStringLiteral("/library/metadata/") + ratingKey},
        {QStringLiteral("protocol"), QStringLiteral("hls")},
        {QStringLiteral("X-Plex-Token"), m_token},
        {QStringLiteral("X-Plex-Client-Identifier"), QString::fromLatin1(clientIdentifier())},
        {QStringLiteral("directStream"), QStringLiteral("1")},
        {QStringLiteral("directPlay"), QStringLiteral("0")},
        {QStringLiteral("mediaIndex"), QStringLiteral("0")},
        {QStringLiteral("partIndex"), QStringLiteral("0")},
        {QStringLiteral("maxVideoBitrate"), QStringLiteral("20000")},
        {QStringLiteral("videoQuality"), QStringLiteral("100")},
        {QStringLiteral("videoResolution"), QStringLiteral("1920x1080")}};
    QStringList joined;
    for (const auto &[name, value] : parameters)
        joined.append(urlComponent(name) + QLatin1Char('=') + urlComponent(value));
    return m_baseUrl + QStringLiteral("/video/:/transcode/universal/start.m3u8?") + joined.join(QLatin1Char('&'));
}

QCoro::Task<QString> PlexClient::partFileUrl(QString ratingKey) const
{
    const QList<PlexItem> items = co_await containerList(QStringLiteral("/library/metadata/") + urlComponent(ratingKey),
                                                         {}, QStringLiteral("Metadata"));
    const QString key = items.isEmpty() ? QString() : plex::partKeyOf(items.first());
    // A key is a path on this server; anything else would send the token elsewhere.
    if (!key.startsWith(QLatin1Char('/')) || key.startsWith(QLatin1String("//")))
        throw ProgrammingError(QStringLiteral("The Plex server lists no file for this title"));
    co_return withoutOneTrailingSlash(m_baseUrl) + key + QStringLiteral("?download=1&X-Plex-Token=") + urlComponent(m_token);
}

}  // namespace velmora
