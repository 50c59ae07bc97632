/*
 * Answers as a Plex media server and as plex.tv, from JSON that the add methods build and keep by
 * key. Media server requests come through one route into handle(), which checks the token and
 * matches the path; lists are chosen by itemsWhere(), cut by listPart() and wrapped by
 * container(). Parents must be added before their children, which copy titles and pictures from
 * them and raise their counts. The plex.tv half has a route for each call, over shared accounts,
 * one current PIN and a watchlist.
 */
#include "fake_plex_server.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>

namespace velmora::test {

namespace {

constexpr qint64 kAddedAt = 1'735'689'600;   // 2025-01-01

FakeReply unauthorized()
{
    return FakeReply::text(FakePlexServer::kUnauthorized, 401, "text/html");
}

// The header wins over the query parameter, and a request with neither gives an empty string. The
// media server and the plex.tv routes both read tokens through here.
QString requestToken(const CapturedRequest &request)
{
    const QByteArray header = request.header("X-Plex-Token");
    return header.isEmpty() ? request.queryValue(QStringLiteral("X-Plex-Token")) : QString::fromUtf8(header);
}

// Each name gets an object of its own: "Adventure", "Drama" becomes [{"tag": "Adventure"}, {"tag":
// "Drama"}].
QJsonArray tags(const QStringList &names)
{
    QJsonArray array;
    for (const QString &name : names)
        array.append(QJsonObject{{QStringLiteral("tag"), name}});
    return array;
}

}  // namespace

FakePlexServer::FakePlexServer(FakeServer &http, QString prefix, FakeMedia media)
    : m_http(http)
    , m_prefix(std::move(prefix))
    , m_media(std::move(media))
{
    // One route takes everything below the prefix, and handle() tells the paths apart. The lambda
    // holds this object's address, so the object must outlive the requests. A route a test adds
    // later wins over this one, which is how a single path can be made to fail.
    m_http.on("*", m_prefix + QStringLiteral("/*"), [this](const CapturedRequest &r) { return handle(r); });
}

// Films, shows, seasons, episodes, collections and extras draw from the same counter, so a key
// names one thing only. Keys are plain numbers because media() turns them into integer ids.
QString FakePlexServer::nextKey()
{
    return QString::number(++m_serial);
}

// Files the item under its own "ratingKey", which the caller must have set. Adding a key again
// replaces the item but keeps its place in m_order, so lists neither show it twice nor change
// their order.
QString FakePlexServer::addItem(QJsonObject item)
{
    const QString key = item.value(QLatin1String("ratingKey")).toString();
    if (!m_items.contains(key))
        m_order.append(key);
    m_items.insert(key, item);
    return key;
}

// Merges the fields into a stored item; a JSON null takes the key out, so {"year": null} leaves a
// film without a year. The item must have been added before: this does not touch m_order, and
// lists are built from m_order.
void FakePlexServer::setFields(const QString &ratingKey, const QJsonObject &fields)
{
    QJsonObject item = m_items.value(ratingKey);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.value().isNull())
            item.remove(it.key());
        else
            item.insert(it.key(), it.value());
    }
    m_items.insert(ratingKey, item);
}

QString FakePlexServer::addSection(const QString &title, const QString &type)
{
    // Keys count up from 1 in the order added. handle() relies on this when it reads section N
    // from m_sections[N - 1], so sections must not be removed or reordered.
    const QString key = QString::number(m_sections.size() + 1);
    // The uuid ends in the key filled up to twelve digits, 000000000002 for section 2. Any type
    // but "movie" gets the series agent, and the path is the title in lower case: "TV Shows" lies
    // in "/data/tv shows".
    m_sections.append({{QStringLiteral("allowSync"), true},
                       {QStringLiteral("art"), QStringLiteral("/:/resources/%1-fanart.jpg").arg(type)},
                       {QStringLiteral("filters"), true},
                       {QStringLiteral("refreshing"), false},
                       {QStringLiteral("thumb"), QStringLiteral("/:/resources/%1.png").arg(type)},
                       {QStringLiteral("key"), key},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("agent"), type == QLatin1String("movie") ? QStringLiteral("tv.plex.agents.movie")
                                                                              : QStringLiteral("tv.plex.agents.series")},
                       {QStringLiteral("language"), QStringLiteral("en-US")},
                       {QStringLiteral("uuid"), QStringLiteral("0d8e0c7a-5d3e-4b5f-9a1b-%1").arg(key.rightJustified(12, u'0'))},
                       {QStringLiteral("updatedAt"), kAddedAt},
                       {QStringLiteral("createdAt"), kAddedAt},
                       {QStringLiteral("content"), true},
                       {QStringLiteral("directory"), true},
                       {QStringLiteral("hidden"), 0},
                       {QStringLiteral("Location"), QJsonArray{QJsonObject{{QStringLiteral("id"), key.toInt()},
                                                                           {QStringLiteral("path"), QStringLiteral("/data/") + title.toLower()}}}}});
    return key;
}

// Builds a single version with a single part. The part's key has five pieces,
// library/parts/<key>/<time>/file.<container>, the shape that handle() answers with the media
// file. The size is that of the real file, but the duration is what the item claims, so a film of
// 6600 s still plays the short clip.
QJsonObject FakePlexServer::media(const QString &ratingKey, qint64 durationMs) const
{
    const QString partKey = QStringLiteral("/library/parts/%1/%2/file.%3").arg(ratingKey).arg(kAddedAt).arg(m_media.container);
    return {{QStringLiteral("id"), ratingKey.toInt()},
            {QStringLiteral("duration"), durationMs},
            {QStringLiteral("container"), m_media.container},
            {QStringLiteral("videoCodec"), QStringLiteral("h264")},
            {QStringLiteral("audioCodec"), QStringLiteral("aac")},
            {QStringLiteral("videoResolution"), QStringLiteral("360")},
            {QStringLiteral("Part"), QJsonArray{QJsonObject{{QStringLiteral("id"), ratingKey.toInt()},
                                                            {QStringLiteral("key"), partKey},
                                                            {QStringLiteral("duration"), durationMs},
                                                            {QStringLiteral("file"), QStringLiteral("/data/media/%1.%2").arg(ratingKey, m_media.container)},
                                                            {QStringLiteral("size"), qint64(m_media.file.size())},
                                                            {QStringLiteral("container"), m_media.container}}}}};
}

// The first section with that title wins. An empty result must not be passed on to an add method:
// it turns into section number 0, which handle() answers with 404.
QString FakePlexServer::sectionKey(const QString &title) const
{
    for (const QJsonObject &section : m_sections) {
        if (section.value(QLatin1String("title")).toString() == title)
            return section.value(QLatin1String("key")).toString();
    }
    return {};
}

QString FakePlexServer::addMovie(const QString &sectionKey, const QString &title, int year, qint64 durationSeconds)
{
    const QString key = nextKey();
    // Durations come in as seconds and go out as milliseconds: 6600 becomes 6,600,000. nextKey()
    // has just raised m_serial to this film's key, so the rating and the times differ from film to
    // film: key 3 gives 6.5 + 3 / 10.0 = 6.8 and a time three hours after kAddedAt. The rating
    // peaks at 9.4 for key 29 and starts again at 6.5 for key 30.
    return addItem({{QStringLiteral("ratingKey"), key},
                    {QStringLiteral("key"), QStringLiteral("/library/metadata/") + key},
                    {QStringLiteral("guid"), QStringLiteral("plex://movie/5d7768%1").arg(key)},
                    {QStringLiteral("librarySectionID"), sectionKey.toInt()},
                    {QStringLiteral("type"), QStringLiteral("movie")},
                    {QStringLiteral("title"), title},
                    {QStringLiteral("summary"), title + QStringLiteral(", a demo film.")},
                    {QStringLiteral("tagline"), QStringLiteral("Some roads lead home.")},
                    {QStringLiteral("rating"), 6.5 + (m_serial % 30) / 10.0},
                    {QStringLiteral("contentRating"), QStringLiteral("PG-13")},
                    {QStringLiteral("year"), year},
                    {QStringLiteral("duration"), durationSeconds * 1000},
                    {QStringLiteral("thumb"), QStringLiteral("/library/metadata/%1/thumb/%2").arg(key).arg(kAddedAt)},
                    {QStringLiteral("art"), QStringLiteral("/library/metadata/%1/art/%2").arg(key).arg(kAddedAt)},
                    {QStringLiteral("addedAt"), kAddedAt + m_serial * 3600},
                    {QStringLiteral("updatedAt"), kAddedAt + m_serial * 3600},
                    {QStringLiteral("Genre"), tags({QStringLiteral("Adventure"), QStringLiteral("Drama")})},
                    {QStringLiteral("Studio"), tags({QStringLiteral("Velmora Pictures")})},
                    {QStringLiteral("Director"), tags({QStringLiteral("Jon Ferris")})},
                    {QStringLiteral("Role"), QJsonArray{QJsonObject{{QStringLiteral("tag"), QStringLiteral("Ada Marlow")},
                                                                    {QStringLiteral("role"), QStringLiteral("Captain Reyes")},
                                                                    {QStringLiteral("thumb"), QStringLiteral("https://metadata-static.plex.tv/people/ada.jpg")}}}},
                    {QStringLiteral("Media"), QJsonArray{media(key, durationSeconds * 1000)}}});
}

QString FakePlexServer::addShow(const QString &sectionKey, const QString &title, int year)
{
    const QString key = nextKey();
    // The counts start at 0 and are raised by addSeason() and addEpisode(), so a show that is only
    // added here looks empty. Its "key" leads to the children, not to the show itself as a film's
    // does.
    return addItem({{QStringLiteral("ratingKey"), key},
                    {QStringLiteral("key"), QStringLiteral("/library/metadata/%1/children").arg(key)},
                    {QStringLiteral("guid"), QStringLiteral("plex://show/5d9c08%1").arg(key)},
                    {QStringLiteral("librarySectionID"), sectionKey.toInt()},
                    {QStringLiteral("type"), QStringLiteral("show")},
                    {QStringLiteral("title"), title},
                    {QStringLiteral("summary"), title + QStringLiteral(", a demo series.")},
                    {QStringLiteral("year"), year},
                    {QStringLiteral("rating"), 8.1},
                    {QStringLiteral("thumb"), QStringLiteral("/library/metadata/%1/thumb/%2").arg(key).arg(kAddedAt)},
                    {QStringLiteral("addedAt"), kAddedAt + m_serial * 3600},
                    {QStringLiteral("leafCount"), 0},
                    {QStringLiteral("viewedLeafCount"), 0},
                    {QStringLiteral("childCount"), 0},
                    {QStringLiteral("Genre"), tags({QStringLiteral("Comedy")})}});
}

// The show must be stored already. Its title and picture are copied into the season, so a later
// setFields() on the show does not reach seasons made before it.
QString FakePlexServer::addSeason(const QString &showKey, int index)
{
    // This is a copy, so the raised count has to be written back. Writing to m_items alone is
    // enough, as the show already has its place in m_order.
    QJsonObject show = m_items.value(showKey);
    show.insert(QStringLiteral("childCount"), show.value(QLatin1String("childCount")).toInt() + 1);
    m_items.insert(showKey, show);
    const QString key = nextKey();
    // Seasons carry no librarySectionID, and neither do episodes: they are found through
    // parentRatingKey, in the children of their show or season.
    return addItem({{QStringLiteral("ratingKey"), key},
                    {QStringLiteral("key"), QStringLiteral("/library/metadata/%1/children").arg(key)},
                    {QStringLiteral("parentRatingKey"), showKey},
                    {QStringLiteral("parentTitle"), show.value(QLatin1String("title"))},
                    {QStringLiteral("parentThumb"), show.value(QLatin1String("thumb"))},
                    {QStringLiteral("type"), QStringLiteral("season")},
                    {QStringLiteral("title"), QStringLiteral("Season %1").arg(index)},
                    {QStringLiteral("index"), index},
                    {QStringLiteral("thumb"), show.value(QLatin1String("thumb"))},
                    {QStringLiteral("leafCount"), 0},
                    {QStringLiteral("viewedLeafCount"), 0},
                    {QStringLiteral("addedAt"), kAddedAt + m_serial * 3600}});
}

QString FakePlexServer::addEpisode(const QString &seasonKey, int index, const QString &title, qint64 durationSeconds)
{
    QJsonObject season = m_items.value(seasonKey);
    // The show is found through the season, so the caller names only the season; both must be
    // stored by now, as the episode takes titles, the show's picture and the season number from
    // them.
    const QString showKey = season.value(QLatin1String("parentRatingKey")).toString();
    QJsonObject show = m_items.value(showKey);
    // An episode counts in its season and in its show: two seasons of three episodes end with a
    // leafCount of 3 each and 6 on the show. The loop runs over pointers so that both local copies
    // change before they are written back.
    for (QJsonObject *parent : {&season, &show})
        parent->insert(QStringLiteral("leafCount"), parent->value(QLatin1String("leafCount")).toInt() + 1);
    m_items.insert(seasonKey, season);
    m_items.insert(showKey, show);
    const QString key = nextKey();
    // The season's "index" becomes the episode's "parentIndex", so the third episode of season 2
    // goes out with parentIndex 2 and index 3.
    return addItem({{QStringLiteral("ratingKey"), key},
                    {QStringLiteral("key"), QStringLiteral("/library/metadata/") + key},
                    {QStringLiteral("parentRatingKey"), seasonKey},
                    {QStringLiteral("grandparentRatingKey"), showKey},
                    {QStringLiteral("type"), QStringLiteral("episode")},
                    {QStringLiteral("title"), title},
                    {QStringLiteral("grandparentTitle"), show.value(QLatin1String("title"))},
                    {QStringLiteral("grandparentThumb"), show.value(QLatin1String("thumb"))},
                    {QStringLiteral("parentTitle"), season.value(QLatin1String("title"))},
                    {QStringLiteral("index"), index},
                    {QStringLiteral("parentIndex"), season.value(QLatin1String("index"))},
                    {QStringLiteral("summary"), QStringLiteral("Episode %1.").arg(index)},
                    {QStringLiteral("duration"), durationSeconds * 1000},
                    {QStringLiteral("thumb"), QStringLiteral("/library/metadata/%1/thumb/%2").arg(key).arg(kAddedAt)},
                    {QStringLiteral("addedAt"), kAddedAt + m_serial * 3600},
                    {QStringLiteral("Media"), QJsonArray{media(key, durationSeconds * 1000)}}});
}

QString FakePlexServer::addCollection(const QString &sectionKey, const QString &title, const QStringList &ratingKeys)
{
    const QString key = nextKey();
    // The members live in this map and not in the item. It is also how handle() tells a collection
    // from a show or season when the children of a key are asked for.
    m_collections.insert(key, ratingKeys);
    // "childCount" goes out as text here, "2" for two films, while a show has a number, so a
    // client has to read both forms.
    return addItem({{QStringLiteral("ratingKey"), key},
                    {QStringLiteral("key"), QStringLiteral("/library/collections/%1/children").arg(key)},
                    {QStringLiteral("librarySectionID"), sectionKey.toInt()},
                    {QStringLiteral("type"), QStringLiteral("collection")},
                    {QStringLiteral("subtype"), QStringLiteral("movie")},
                    {QStringLiteral("title"), title},
                    {QStringLiteral("summary"), title + QStringLiteral(", a demo collection.")},
                    {QStringLiteral("childCount"), QString::number(ratingKeys.size())},
                    {QStringLiteral("thumb"), QStringLiteral("/library/collections/%1/composite/%2").arg(key).arg(kAddedAt)},
                    {QStringLiteral("addedAt"), kAddedAt}});
}

// Extras stay out of m_items and m_order. They show in no list and have no metadata page of their
// own; they are sent only inside their owner, when a request asks for includeExtras=1. Their media
// part still plays, since handle() serves the same file for any part key.
QString FakePlexServer::addExtra(const QString &ratingKey, const QString &title, const QString &subtype)
{
    const QString key = nextKey();
    // The type number is 1 for a trailer and 5 for any other subtype. Unlike a film, an extra
    // states the real length of the clip: 5 s gives 5000.
    m_extras[ratingKey].append({{QStringLiteral("ratingKey"), key},
                                {QStringLiteral("key"), QStringLiteral("/library/metadata/") + key},
                                {QStringLiteral("type"), QStringLiteral("clip")},
                                {QStringLiteral("subtype"), subtype},
                                {QStringLiteral("extraType"), subtype == QLatin1String("trailer") ? 1 : 5},
                                {QStringLiteral("title"), title},
                                {QStringLiteral("duration"), qint64(m_media.seconds * 1000)},
                                {QStringLiteral("thumb"), QStringLiteral("/library/metadata/%1/thumb/%2").arg(key).arg(kAddedAt)},
                                {QStringLiteral("Media"), QJsonArray{media(key, qint64(m_media.seconds * 1000))}}});
    return key;
}

// Having a "viewOffset" at all puts the item on deck, even at 0 seconds. To take it off again,
// pass a null "viewOffset" to setFields().
void FakePlexServer::setViewOffset(const QString &ratingKey, qint64 seconds)
{
    QJsonObject item = m_items.value(ratingKey);
    item.insert(QStringLiteral("viewOffset"), seconds * 1000);
    // Thirty days after kAddedAt, the same moment for every item, so items cannot be told apart by
    // when they were last viewed.
    item.insert(QStringLiteral("lastViewedAt"), kAddedAt + 30 * 86400);
    m_items.insert(ratingKey, item);
}

// Keys follow the order of these calls, so a call put in the middle shifts the keys and added
// times of everything after it, and with them the ratings of later films.
void FakePlexServer::seedLibrary()
{
    const QString films = addSection(QStringLiteral("Films"), QStringLiteral("movie"));
    const QString shows = addSection(QStringLiteral("TV Shows"), QStringLiteral("show"));
    const QString river = addMovie(films, QStringLiteral("A River Apart"), 2016, 6600);
    const QString glass = addMovie(films, QStringLiteral("Glass Meridian"), 2022, 7020);
    addMovie(films, QStringLiteral("Lanterns of Kell"), 2019, 5760);
    const QString north = addMovie(films, QStringLiteral("North of Nowhere"), 2021, 6180);
    addMovie(films, QStringLiteral("The Tin Orchestra"), 2018, 5520);
    addMovie(films, QStringLiteral("Winter Signal"), 2023, 6900);
    // The children of the collection come back in this order, Glass Meridian first, although A
    // River Apart was added to the library before it.
    addCollection(films, QStringLiteral("Meridian Stories"), {glass, river});
    addExtra(glass, QStringLiteral("Glass Meridian — Trailer"), QStringLiteral("trailer"));
    addExtra(glass, QStringLiteral("Scoring the Meridian"), QStringLiteral("behindTheScenes"));
    // Stopped at 2400 of 6180 seconds. This film and the third hour of Quiet Hours, at 500 of
    // 1380, are the two seeded items on deck, the film first.
    setViewOffset(north, 2400);

    const QString harbor = addShow(shows, QStringLiteral("Harbor Street"), 2020);
    // Season and episode number are part of the title, as in "Harbor Street 2.3", so the six
    // episodes can be told apart by title alone.
    for (int s = 1; s <= 2; ++s) {
        const QString season = addSeason(harbor, s);
        for (int e = 1; e <= 3; ++e)
            addEpisode(season, e, QStringLiteral("Harbor Street %1.%2").arg(s).arg(e), 2640);
    }
    const QString quiet = addShow(shows, QStringLiteral("Quiet Hours"), 2024);
    const QString quietSeason = addSeason(quiet, 1);
    for (int e = 1; e <= 4; ++e) {
        const QString episode = addEpisode(quietSeason, e, QStringLiteral("Hour %1").arg(e), 1380);
        if (e == 3)
            setViewOffset(episode, 500);
    }
}

// Walks m_order rather than the map, so each list comes out in the order its items were added,
// which keeps paging steady from one request to the next.
QList<QJsonObject> FakePlexServer::itemsWhere(const std::function<bool(const QJsonObject &)> &keep) const
{
    QList<QJsonObject> items;
    for (const QString &key : m_order) {
        if (keep(m_items[key]))
            items.append(m_items[key]);
    }
    return items;
}

// Puts the list and the fixed keys into the "MediaContainer" envelope. "size" is the number of
// items in this reply, not in the whole list; listPart() states the whole as "totalSize". Keys set
// here replace the same ones in extra.
FakeReply FakePlexServer::container(const QString &listName, const QList<QJsonObject> &items, QJsonObject extra) const
{
    QJsonArray array;
    for (const QJsonObject &item : items)
        array.append(item);
    extra.insert(QStringLiteral("size"), int(items.size()));
    extra.insert(QStringLiteral("allowSync"), false);
    extra.insert(QStringLiteral("identifier"), QStringLiteral("com.plexapp.plugins.library"));
    extra.insert(QStringLiteral("mediaTagPrefix"), QStringLiteral("/system/bundle/media/flags/"));
    if (!items.isEmpty())
        extra.insert(listName, array);   // Plex leaves an empty list out
    return FakeReply::json(QJsonObject{{QStringLiteral("MediaContainer"), extra}});
}

// Cuts the window a request asks for out of the whole list. A start or a size alone is enough to
// make a partial reply, which carries "offset" and "totalSize"; with neither, and no cap, the list
// goes out whole without those two keys. With six films, start 4 and size 5, from is 4 and count
// is min(5, 6 - 4) = 2, so the reply has size 2, offset 4 and totalSize 6.
FakeReply FakePlexServer::listPart(const CapturedRequest &request, const QString &listName,
                                   const QList<QJsonObject> &items, QJsonObject extra) const
{
    // Plex reads the window from the query or from headers of the same names.
    const auto window = [&](const char *name) -> std::optional<qsizetype> {
        QString value = request.queryValue(QString::fromLatin1(name));
        if (value.isEmpty())
            value = QString::fromUtf8(request.header(name));
        bool ok = false;
        // Text that is not a number counts as not given, the same as an absent parameter, so it
        // can also trigger the 400 below.
        const qsizetype number = value.toLongLong(&ok);
        return ok ? std::optional<qsizetype>(number) : std::nullopt;
    };
    const std::optional<qsizetype> start = window("X-Plex-Container-Start");
    std::optional<qsizetype> size = window("X-Plex-Container-Size");
    // A start alone does not satisfy this. The check has to come before the cap, which would fill
    // in a size and hide that the client sent none.
    if (!size && m_sizeRequired)
        return FakeReply::text("<html><head><title>Bad Request</title></head><body><h1>400 Bad Request</h1></body></html>",
                               400, "text/html");
    // A cap of 0 is a real cap and a negative one means none. A client that asked for no window
    // still gets a partial reply here, and has to notice from "totalSize" that more is to come.
    if (m_replyCap >= 0 && (!size || *size > m_replyCap))
        size = m_replyCap;
    if (!start && !size)
        return container(listName, items, std::move(extra));
    // A start beyond the end is pulled back to the end and gives an empty page, not an error; a
    // negative one becomes 0. This also keeps the subtraction in the next line from going below
    // zero.
    const qsizetype from = std::clamp<qsizetype>(start.value_or(0), 0, items.size());
    const qsizetype count = std::min<qsizetype>(size.value_or(items.size()), items.size() - from);
    extra.insert(QStringLiteral("offset"), int(from));
    // The test's function gets the length of the whole list, not of the page, and may return a
    // total that does not fit, to try how a client pages when the server miscounts.
    extra.insert(QStringLiteral("totalSize"), int(m_statedTotal ? m_statedTotal(items.size()) : items.size()));
    return container(listName, items.mid(from, count), std::move(extra));
}

FakeReply FakePlexServer::handle(const CapturedRequest &request)
{
    // With the prefix "/plex", "/plex/library/sections" becomes "/library/sections". Empty pieces
    // are dropped from parts, so a slash at the end does not change n, but it does matter where
    // the whole path is compared.
    const QString path = request.path.mid(m_prefix.size());
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    const qsizetype n = parts.size();
    // Answered before the token check, so a client can find out which server this is before it has
    // signed in.
    if (path == QLatin1String("/identity"))
        return FakeReply::json(QJsonObject{{QStringLiteral("MediaContainer"),
                                            QJsonObject{{QStringLiteral("size"), 0},
                                                        {QStringLiteral("claimed"), true},
                                                        {QStringLiteral("machineIdentifier"), kMachineId},
                                                        {QStringLiteral("version"), QStringLiteral("1.41.3.9314")}}}});
    // From here on everything needs the token, pictures and streams too, so a client has to put it
    // on those links as well.
    if (requestToken(request) != m_token)
        return unauthorized();

    // Images: /library/metadata/<key>/thumb/<t>, /library/metadata/<key>/art/<t>, collections' composites.
    if (n == 5 && parts[0] == QLatin1String("library") && (parts[3] == QLatin1String("thumb") || parts[3] == QLatin1String("art")
                                                          || parts[3] == QLatin1String("composite"))) {
        // Neither the second piece nor the key is checked, so one branch serves items, collections
        // and extras. A key that is not in m_items, such as an extra's, gets a poster drawn with
        // an empty title.
        const QJsonObject item = m_items.value(parts[2]);
        return FakeReply::text(m_poster(item.value(QLatin1String("title")).toString(), parts[2]), 200, "image/png");
    }
    if (n == 5 && parts[0] == QLatin1String("library") && parts[1] == QLatin1String("parts")) {
        // Without a built clip the reply is 503, so a test sees missing media as an error and not
        // as an empty film. The key in the path makes no difference: all parts are the same file.
        if (m_media.file.isEmpty())
            return FakeReply::withStatus(503);
        return FakeServer::fileReply(request, m_media.file, m_media.fileType);
    }
    if (path == QLatin1String("/video/:/transcode/universal/start.m3u8")) {
        const QString metadata = request.queryValue(QStringLiteral("path"));
        // The last piece of the path is the item's key: "/library/metadata/4" gives "4". Extras
        // are not in m_items, so they cannot be asked for here.
        const QString key = metadata.section(u'/', -1);
        if (!metadata.startsWith(QLatin1String("/library/metadata/")) || !m_items.contains(key))
            return FakeReply::text("Bad Request", 400);
        // The whole clip is one segment. HLS wants a whole number as target duration, so the
        // length is rounded up: 5 s gives 5, with an EXTINF of 5.000. The segment's address is
        // relative to this playlist and resolves to
        // /video/:/transcode/universal/session/<key>/0.ts, which the next branch serves. The token
        // goes into the query because a player that fetches segments by itself may not send the
        // header.
        const QByteArray playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXT-X-TARGETDURATION:"
                                    + QByteArray::number(qCeil(m_media.seconds)) + "\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:"
                                    + QByteArray::number(m_media.seconds, 'f', 3) + ",\nsession/" + key.toUtf8()
                                    + "/0.ts?X-Plex-Token=" + m_token.toUtf8() + "\n#EXT-X-ENDLIST\n";
        return FakeReply::text(playlist, 200, "application/vnd.apple.mpegurl");
    }
    if (path.startsWith(QLatin1String("/video/:/transcode/universal/session/"))) {
        // Without a transport stream the plain file goes out, still labelled as MPEG-TS. What
        // follows "session/" in the path is not looked at.
        const QByteArray &ts = m_media.transportStream.isEmpty() ? m_media.file : m_media.transportStream;
        return ts.isEmpty() ? FakeReply::withStatus(503) : FakeServer::fileReply(request, ts, "video/mp2t");
    }
    if (path == QLatin1String("/library/sections")) {
        // Sections are listed under "Directory", while films, episodes and collections come under
        // "Metadata".
        return listPart(request, QStringLiteral("Directory"), m_sections,
                        {{QStringLiteral("title1"), QStringLiteral("Plex Library")}});
    }
    if (n == 4 && parts[0] == QLatin1String("library") && parts[1] == QLatin1String("sections")) {
        // Text that is not a number reads as 0, so the range check refuses it too. The check is
        // also what keeps the index section - 1 inside the list.
        const int section = parts[2].toInt();
        if (section < 1 || section > m_sections.size())
            return FakeReply::text("Not Found", 404, "text/html");
        if (parts[3] == QLatin1String("all")) {
            // Type "1" asks for films and "2" for shows; without either, the section's own type
            // decides. Asking a film section for type 2 gives an empty list, not an error.
            const QString type = request.queryValue(QStringLiteral("type"));
            const QString wanted = type == QLatin1String("2") ? QStringLiteral("show")
                                   : type == QLatin1String("1") ? QStringLiteral("movie")
                                                                 : m_sections[section - 1].value(QLatin1String("type")).toString();
            const QList<QJsonObject> all = itemsWhere([&](const QJsonObject &item) {
                return item.value(QLatin1String("librarySectionID")).toInt() == section
                       && item.value(QLatin1String("type")) == wanted;
            });
            return listPart(request, QStringLiteral("Metadata"), all, {{QStringLiteral("librarySectionID"), section}});
        }
        // Collections carry the same section number as the films in it, so only the type keeps the
        // two lists apart. Any other fourth piece ends in the 404 at the bottom.
        if (parts[3] == QLatin1String("collections"))
            return listPart(request, QStringLiteral("Metadata"), itemsWhere([&](const QJsonObject &item) {
                                return item.value(QLatin1String("librarySectionID")).toInt() == section
                                       && item.value(QLatin1String("type")) == QLatin1String("collection");
                            }));
    }
    if (path == QLatin1String("/library/onDeck")) {
        // On deck is whatever has a "viewOffset", films and episodes alike, in the order added and
        // not by last viewing.
        QList<QJsonObject> deck = itemsWhere([](const QJsonObject &item) { return item.contains(QLatin1String("viewOffset")); });
        return listPart(request, QStringLiteral("Metadata"), deck);
    }
    if (n >= 3 && parts[0] == QLatin1String("library") && parts[1] == QLatin1String("metadata")) {
        const QString key = parts[2];
        if (!m_items.contains(key))
            return FakeReply::text("Not Found", 404, "text/html");
        if (n == 3) {
            // A copy, so the extras added below go out with this reply only and never end up in
            // the stored item.
            QJsonObject item = m_items.value(key);
            if (request.queryValue(QStringLiteral("includeExtras")) == QLatin1String("1")) {
                QJsonArray extras;
                for (const QJsonObject &extra : m_extras.value(key))
                    extras.append(extra);
                // The holder is sent even when there are no extras, with size 0 and no "Metadata",
                // the same way an empty list is sent elsewhere.
                QJsonObject holder{{QStringLiteral("size"), extras.size()}};
                if (!extras.isEmpty())
                    holder.insert(QStringLiteral("Metadata"), extras);
                item.insert(QStringLiteral("Extras"), holder);
            }
            // A single item skips listPart(), so neither the reply cap nor the demand for a
            // container size applies to it.
            return container(QStringLiteral("Metadata"), {item});
        }
        if (n == 4 && parts[3] == QLatin1String("children")) {
            // Collections come first because their films have no parentRatingKey that points back
            // at them, so the search below would find nothing. The members are looked up anew for
            // each request, so a film changed by setFields() shows its new fields here as well.
            if (m_collections.contains(key)) {
                QList<QJsonObject> members;
                for (const QString &member : m_collections.value(key))
                    members.append(m_items.value(member));
                return listPart(request, QStringLiteral("Metadata"), members);
            }
            // The same search serves both levels: a show's key finds its seasons and a season's
            // key its episodes. A film's key gives an empty list.
            return listPart(request, QStringLiteral("Metadata"), itemsWhere([&](const QJsonObject &item) {
                                return item.value(QLatin1String("parentRatingKey")) == key;
                            }));
        }
        if (n == 4 && parts[3] == QLatin1String("similar")) {
            // Similar means every other item of the same type, in the order added; genre and year
            // play no part.
            const QJsonValue type = m_items.value(key).value(QLatin1String("type"));
            QList<QJsonObject> similar = itemsWhere([&](const QJsonObject &item) {
                return item.value(QLatin1String("type")) == type && item.value(QLatin1String("ratingKey")) != key;
            });
            return listPart(request, QStringLiteral("Metadata"), similar);
        }
    }
    return FakeReply::text("Not Found", 404, "text/html");
}

// --- plex.tv, discover and metadata ---------------------------------------------------------------

FakePlexTv::FakePlexTv(FakeServer &http)
    : m_http(http)
{
    m_http.on("POST", QStringLiteral("/users/sign_in.json"), [this](const CapturedRequest &r) {
        const QByteArray basic = r.header("Authorization");
        const QByteArray decoded =
            basic.startsWith("Basic ") ? QByteArray::fromBase64(basic.mid(6)) : QByteArray();
        // The split is at the first colon, so a password may contain colons but a login may not:
        // "ada:se:cret" is login "ada" with password "se:cret". A request without Basic
        // credentials decodes to nothing, has no colon and gets 401.
        const qsizetype colon = decoded.indexOf(':');
        const auto it = m_accounts.constFind(QString::fromUtf8(decoded.left(colon)));
        if (colon < 0 || it == m_accounts.cend() || it->password != QString::fromUtf8(decoded.mid(colon + 1)))
            return FakeReply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("Invalid email, username, or password.")}}, 401);
        // Success is 201, not 200, and the token goes out under two names. The id and uuid are the
        // same for every account, so accounts differ only by login data, names and token.
        return FakeReply::json(QJsonObject{{QStringLiteral("user"),
                                            QJsonObject{{QStringLiteral("id"), 4242},
                                                        {QStringLiteral("uuid"), QStringLiteral("a1b2c3d4e5f60718")},
                                                        {QStringLiteral("email"), it->email},
                                                        {QStringLiteral("username"), it->username},
                                                        {QStringLiteral("title"), it->username},
                                                        {QStringLiteral("authToken"), it->token},
                                                        {QStringLiteral("authentication_token"), it->token}}}},
                               201);
    });
    // As the real service: a "strong" PIN is long, the default one is four characters (all the link page takes).
    m_http.on("POST", QStringLiteral("/api/v2/pins"), [this](const CapturedRequest &r) {
        // There is one PIN at a time. A new one makes the previous id unknown and starts the poll
        // count again, but leaves what claimPinAfter() has set.
        ++m_pinId;
        m_pinPolls = 0;
        m_pinCode = QUrlQuery(r.rawQuery).queryItemValue(QStringLiteral("strong")) == QLatin1String("true")
                        ? QStringLiteral("7XK2QP9M")
                        : QStringLiteral("7XK2");
        return FakeReply::json(pinJson(m_pinId, m_pinCode, {}), 201);
    });
    m_http.on("GET", QStringLiteral("/api/v2/pins/*"), [this](const CapturedRequest &r) {
        // The id is the last piece of the path. A poll for any other id gets 404 and does not
        // count.
        const qint64 id = r.path.section(u'/', -1).toLongLong();
        if (id != m_pinId)
            return FakeReply::json(QJsonObject{{QStringLiteral("errors"), QJsonArray{QJsonObject{
                                                    {QStringLiteral("code"), 1020}, {QStringLiteral("message"), QStringLiteral("Code not found or expired")},
                                                    {QStringLiteral("status"), 404}}}}},
                                   404);
        // The poll is counted before the comparison: with claimPinAfter(3, token) the first two
        // polls carry a null token, the third and all later ones the real one. With 0 or less the
        // PIN is never claimed.
        ++m_pinPolls;
        const bool claimed = m_claimAfter > 0 && m_pinPolls >= m_claimAfter;
        return FakeReply::json(pinJson(id, m_pinCode, claimed ? m_claimToken : QString()));
    });
    m_http.on("GET", QStringLiteral("/api/v2/user"), [this](const CapturedRequest &r) {
        const Account *account = accountOf(r);
        if (!account)
            return FakeReply::text(kUserUnauthenticated, 401, "application/json");
        // An account without an e-mail address sends a JSON null there, not an empty string.
        return FakeReply::json(QJsonObject{{QStringLiteral("id"), 4242},
                                           {QStringLiteral("uuid"), QStringLiteral("a1b2c3d4e5f60718")},
                                           {QStringLiteral("username"), account->username},
                                           {QStringLiteral("title"), account->username},
                                           {QStringLiteral("email"), account->email.isEmpty() ? QJsonValue() : QJsonValue(account->email)},
                                           {QStringLiteral("authToken"), account->token}});
    });
    m_http.on("GET", QStringLiteral("/api/resources"), [this](const CapturedRequest &r) {
        // The token only decides whether there is an answer; every account gets the same device
        // list. The reply is XML, while the refusal is JSON.
        if (!accountOf(r))
            return FakeReply::text(kUserUnauthenticated, 401, "application/json");
        return FakeReply::text(m_resources, 200, "application/xml");
    });
    m_http.on("GET", QStringLiteral("/library/sections/watchlist/all"), [this](const CapturedRequest &r) {
        if (!accountOf(r))
            return FakeReply::text(kUserUnauthenticated, 401, "application/json");
        QJsonArray items;
        // m_watchlist holds the details of known items and m_watchlistKeys says which are on the
        // list now; an item goes out only when it is in both. An item that is removed and added
        // again comes back at its old place, and a key without details is never shown.
        for (const QJsonObject &item : m_watchlist) {
            if (m_watchlistKeys.contains(item.value(QLatin1String("ratingKey")).toString()))
                items.append(item);
        }
        // The list is not paged: offset is 0 and both sizes are the full number. "Metadata" is
        // sent even when empty, unlike in container().
        return FakeReply::json(QJsonObject{{QStringLiteral("MediaContainer"),
                                            QJsonObject{{QStringLiteral("librarySectionID"), QStringLiteral("watchlist")},
                                                        {QStringLiteral("identifier"), QStringLiteral("tv.plex.provider.discover")},
                                                        {QStringLiteral("offset"), 0},
                                                        {QStringLiteral("size"), items.size()},
                                                        {QStringLiteral("totalSize"), items.size()},
                                                        {QStringLiteral("Metadata"), items}}}});
    });
    m_http.on("GET", QStringLiteral("/library/search"), [this](const CapturedRequest &r) {
        if (!accountOf(r))
            return FakeReply::text(kUserUnauthenticated, 401, "application/json");
        // The search text is not looked at: every query gets all prepared results with the same
        // score, so their order is the only ranking.
        QJsonArray results;
        for (const QJsonObject &metadata : m_search)
            results.append(QJsonObject{{QStringLiteral("score"), 0.92}, {QStringLiteral("Metadata"), metadata}});
        return FakeReply::json(QJsonObject{
            {QStringLiteral("MediaContainer"),
             QJsonObject{{QStringLiteral("size"), results.size()},
                         {QStringLiteral("SearchResults"),
                          QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("plex")},
                                                 {QStringLiteral("title"), QStringLiteral("Plex")},
                                                 {QStringLiteral("size"), results.size()},
                                                 {QStringLiteral("SearchResult"), results}}}}}}});
    });
    for (const char *action : {"/actions/addToWatchlist", "/actions/removeFromWatchlist"}) {
        // Worked out once from the path and captured by value, since the loop is long over when a
        // request comes in.
        const bool add = QByteArray(action).contains("add");
        m_http.on("PUT", QString::fromLatin1(action), [this, add](const CapturedRequest &r) {
            if (!accountOf(r))
                return FakeReply::text(kUserUnauthenticated, 401, "application/json");
            const QString key = r.queryValue(QStringLiteral("ratingKey"));
            // Adding a key twice keeps it once, and removing one that is not there changes
            // nothing; both get 200, so a client may repeat either call.
            if (add && !m_watchlistKeys.contains(key))
                m_watchlistKeys.append(key);
            if (!add)
                m_watchlistKeys.removeAll(key);
            return FakeReply::withStatus(200);
        });
    }
}

// Replaces the known items and puts all of them on the list. For an item that is known but not on
// it, give it here and then take it off with removeFromWatchlist.
void FakePlexTv::setWatchlist(const QList<QJsonObject> &items)
{
    m_watchlist = items;
    m_watchlistKeys.clear();
    for (const QJsonObject &item : items)
        m_watchlistKeys.append(item.value(QLatin1String("ratingKey")).toString());
}

QString FakePlexTv::addAccount(const QString &login, const QString &password, const QString &email,
                               const QString &username, QString token)
{
    // Made tokens are numbered by the accounts held so far, so the first gets plextv-token-1.
    // Adding a login again replaces its account, token included.
    if (token.isEmpty())
        token = QStringLiteral("plextv-token-%1").arg(m_accounts.size() + 1);
    m_accounts.insert(login, {password, email, username, token});
    return token;
}

// Finds the account whose token the request carries, or null. An empty token never matches. The
// pointer leads into m_accounts, so it is good only until the accounts change; the handlers use it
// at once and do not keep it.
const FakePlexTv::Account *FakePlexTv::accountOf(const CapturedRequest &request) const
{
    const QString token = requestToken(request);
    for (const Account &account : m_accounts) {
        if (!token.isEmpty() && account.token == token)
            return &account;
    }
    return nullptr;
}

// The token stays null until the PIN is claimed, which is how a client knows to go on polling. The
// two times are fixed, 1800 seconds apart to match "expiresIn", and do not follow the clock.
QJsonObject FakePlexTv::pinJson(qint64 id, const QString &code, const QString &token)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("code"), code},
            {QStringLiteral("product"), QStringLiteral("Velmorane")},
            {QStringLiteral("trusted"), false},
            {QStringLiteral("clientIdentifier"), QStringLiteral("velmora-client-0d6e2b")},
            {QStringLiteral("expiresIn"), 1800},
            {QStringLiteral("createdAt"), QStringLiteral("2026-01-05T20:15:00Z")},
            {QStringLiteral("expiresAt"), QStringLiteral("2026-01-05T20:45:00Z")},
            {QStringLiteral("authToken"), token.isEmpty() ? QJsonValue() : QJsonValue(token)},
            {QStringLiteral("newRegistration"), QJsonValue()}};
}

// Polls are counted from the making of the PIN, not from this call: if two were made already,
// claimPinAfter(3, token) takes effect at the very next one.
void FakePlexTv::claimPinAfter(int polls, const QString &token)
{
    m_claimAfter = polls;
    m_claimToken = token;
}

QByteArray FakePlexTv::resourcesXml(const QString &name, const QString &machineId,
                                    const QList<QPair<QString, bool>> &connections, const QString &accessToken)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MediaContainer size=\"1\">\n";
    // The access token decides whose server it is. Empty means the user's own: owned is 1 and
    // there is no accessToken attribute, so the client has only the account's token to use.
    // Otherwise the server is one shared by somebody else, with owned 0 and a token of its own.
    // The name, token and addresses are escaped because a quote or an ampersand would break the
    // XML.
    xml += "  <Device name=\"" + name.toHtmlEscaped().toUtf8()
           + "\" product=\"Plex Media Server\" productVersion=\"1.41.3.9314\" platform=\"Linux\" clientIdentifier=\""
           + machineId.toUtf8() + "\" provides=\"server\" owned=\"" + (accessToken.isEmpty() ? "1" : "0")
           + "\" presence=\"1\" httpsRequired=\"0\""
           + (accessToken.isEmpty() ? QByteArray() : " accessToken=\"" + accessToken.toHtmlEscaped().toUtf8() + '"') + ">\n";
    // Each pair is an address and whether it is on the local network; they go out in the order
    // given.
    for (const auto &[uri, local] : connections) {
        const QUrl url(uri);
        // An address without a port states 32400, Plex's usual one, in the port attribute, while
        // the uri attribute keeps the text as given.
        xml += "    <Connection protocol=\"" + url.scheme().toUtf8() + "\" address=\"" + url.host().toUtf8() + "\" port=\""
               + QByteArray::number(url.port(32400)) + "\" uri=\"" + uri.toHtmlEscaped().toUtf8() + "\" local=\""
               + (local ? "1" : "0") + "\"/>\n";
    }
    xml += "  </Device>\n</MediaContainer>\n";
    return xml;
}

}  // namespace velmora::test
