/*
 * Plays an Emby or Jellyfin server from memory, together with the Connect service that leads a
 * user to it. The add and set methods fill a library of JSON items, and handle answers each
 * request below the prefix from that state. A request first passes the routes open to anyone, then
 * its token is turned into a user, and the remaining routes filter items in the order they were
 * added, merge in that user's data and cut out a page. Parents must be added before their
 * children, since seasons and episodes copy fields from them.
 */
#include "fake_emby_server.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

#include <algorithm>

namespace velmora::test {

namespace {

// The body is a constant of the class, so tests can compare a client's handling of a refused token
// with the exact text.
FakeReply unauthorized()
{
    return FakeReply::text(FakeEmbyServer::kBadToken, 401);
}

FakeReply notFound()
{
    return FakeReply::text("Item not found.", 404);
}

// The token of a request, wherever a server of that kind reads it. Jellyfin 12 reads no legacy place (the
// X-Emby-Token and X-MediaBrowser-Token headers, "api_key"); Emby reads no "ApiKey".
QString requestToken(const CapturedRequest &request, FakeEmbyServer::Keys keys)
{
    // A Token part in the Authorization header settles the matter even when it is empty; the other
    // places are read only if that part is absent.
    static const QRegularExpression tokenPart(QStringLiteral("Token=\"([^\"]*)\""));
    const auto match = tokenPart.match(QString::fromUtf8(request.header("Authorization")));
    if (match.hasMatch())
        return match.captured(1);
    const bool legacy = keys != FakeEmbyServer::Keys::jellyfin;
    if (legacy) {
        for (const QByteArray &name : {QByteArray("X-Emby-Token"), QByteArray("X-MediaBrowser-Token")}) {
            if (const QByteArray value = request.header(name); !value.isEmpty())
                return QString::fromUtf8(value);
        }
    }
    // For keys that are neither emby nor jellyfin both query names work, with "api_key" tried
    // first and "ApiKey" as the fallback.
    const QString key = legacy ? request.queryValue(QStringLiteral("api_key")) : QString();
    if (!key.isEmpty() || keys == FakeEmbyServer::Keys::emby)
        return key;
    return request.queryValue(QStringLiteral("ApiKey"));
}

// The DeviceId of a request's MediaBrowser header; empty when it names none.
QString requestDeviceId(const CapturedRequest &request)
{
    static const QRegularExpression devicePart(QStringLiteral("DeviceId=\"([^\"]*)\""));
    return devicePart.match(QString::fromUtf8(request.header("Authorization"))).captured(1);
}

// The MD5 of salt and serial gives 32 hex digits that look like real ids yet come out the same in
// each run. The salt keeps the kinds apart, so user 1 and item 1 get different ids.
QString hexId(int serial, const QString &salt)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + QString::number(serial)).toUtf8(), QCryptographicHash::Md5).toHex());
}

// Drops a leading article and the case, so "The Copper Key" becomes "copper key" and sorts between
// "arrival at dawn" and "harbour lights".
QString sortName(const QJsonObject &item)
{
    QString name = item.value(QLatin1String("Name")).toString();
    if (name.startsWith(QLatin1String("The "), Qt::CaseInsensitive))
        name = name.mid(4);
    return name.toLower();
}

// The day counts from 1, hence the minus one: day 120 of 2019 is 30 April. The three digits of
// milliseconds that Qt writes are widened to seven, giving "2019-04-30T00:00:00.0000000Z".
QString isoDate(int year, int dayOfYear = 1)
{
    return QDate(year, 1, 1).addDays(dayOfYear - 1).startOfDay(Qt::UTC).toString(Qt::ISODateWithMs)
               .replace(QLatin1String(".000Z"), QLatin1String(".0000000Z"));
}

}  // namespace

FakeEmbyServer::FakeEmbyServer(FakeServer &http, QString prefix, FakeMedia media)
    : m_http(http)
    , m_prefix(std::move(prefix))
    , m_media(std::move(media))
{
    // One catch-all route takes every method and path below the prefix and leaves the sorting to
    // handle. It captures this, so the object must stay alive and in place for as long as the
    // server may deliver requests.
    m_http.on("*", m_prefix + QStringLiteral("/*"), [this](const CapturedRequest &r) { return handle(r); });
}

QString FakeEmbyServer::nextId()
{
    return hexId(++m_serial, QStringLiteral("item"));
}

QString FakeEmbyServer::addUser(const QString &name, const QString &password)
{
    // The id follows from the number of users so far, so the same order of calls gives the same
    // ids. Two users may share a name, because the id is the key.
    const QString id = hexId(int(m_users.size()) + 1, QStringLiteral("user"));
    m_users.insert(id, {name, password});
    return id;
}

// The serial is part of the hash, so each call gives a new token and earlier ones for the same
// user stay valid. No device is recorded here; only a sign-in by name does that.
QString FakeEmbyServer::tokenFor(const QString &userId)
{
    const QString token = hexId(++m_tokenSerial, QStringLiteral("token") + userId);
    m_tokens.insert(token, userId);
    return token;
}

// Both tables are emptied together, as the second refers to tokens of the first. The serial keeps
// running, so a revoked token is not handed out again.
void FakeEmbyServer::revokeTokens()
{
    m_tokens.clear();
    m_tokenDevices.clear();
}

// Stores an item under its own "Id", or under a new one if it has none. Adding an id a second time
// replaces the item but keeps its old place in m_order, so listings show it once and in its first
// position.
QString FakeEmbyServer::addItem(QJsonObject item)
{
    QString id = item.value(QLatin1String("Id")).toString();
    if (id.isEmpty()) {
        id = nextId();
        item.insert(QStringLiteral("Id"), id);
    }
    item.insert(QStringLiteral("ServerId"), kServerId);
    if (!item.contains(QLatin1String("ImageTags")))
        item.insert(QStringLiteral("ImageTags"), QJsonObject{{QStringLiteral("Primary"), hexId(1, id)}});
    if (!m_items.contains(id))
        m_order.append(id);
    m_items.insert(id, item);
    return id;
}

QString FakeEmbyServer::addMovie(const QString &name, int year, qint64 runtimeSeconds, const QString &overview)
{
    // The m_serial values in this object are read before addItem draws the id, so they still show
    // the previous serial. That is why the media source uses m_serial + 1: with 4 ids given out,
    // the film gets serial 5 and the source "ms5". The rating runs from 6.0 to 8.9 and repeats
    // after 30 serials.
    return addItem({{QStringLiteral("Name"), name},
                    {QStringLiteral("Type"), QStringLiteral("Movie")},
                    {QStringLiteral("IsFolder"), false},
                    {QStringLiteral("MediaType"), QStringLiteral("Video")},
                    {QStringLiteral("ProductionYear"), year},
                    {QStringLiteral("PremiereDate"), isoDate(year, 120)},
                    {QStringLiteral("DateCreated"), isoDate(2024, int(m_serial % 300) + 1)},
                    {QStringLiteral("Overview"), overview.isEmpty() ? name + QStringLiteral(", a demo film.") : overview},
                    {QStringLiteral("RunTimeTicks"), runtimeSeconds * kTicksPerSecond},
                    {QStringLiteral("CommunityRating"), 6.0 + (m_serial % 30) / 10.0},
                    {QStringLiteral("OfficialRating"), QStringLiteral("PG-13")},
                    {QStringLiteral("Genres"), QJsonArray{QStringLiteral("Drama"), QStringLiteral("Mystery")}},
                    {QStringLiteral("Studios"), QJsonArray{QJsonObject{{QStringLiteral("Name"), QStringLiteral("Velmora Pictures")},
                                                                       {QStringLiteral("Id"), 101}}}},
                    {QStringLiteral("Taglines"), QJsonArray{QStringLiteral("Every door has a key.")}},
                    {QStringLiteral("People"),
                     QJsonArray{QJsonObject{{QStringLiteral("Name"), QStringLiteral("Ada Marlow")},
                                            {QStringLiteral("Id"), QStringLiteral("9001")},
                                            {QStringLiteral("Role"), QStringLiteral("Captain Reyes")},
                                            {QStringLiteral("Type"), QStringLiteral("Actor")},
                                            {QStringLiteral("PrimaryImageTag"), QStringLiteral("a1b2c3")}},
                                QJsonObject{{QStringLiteral("Name"), QStringLiteral("Jon Ferris")},
                                            {QStringLiteral("Id"), QStringLiteral("9002")},
                                            {QStringLiteral("Type"), QStringLiteral("Director")}}}},
                    {QStringLiteral("MediaSources"),
                     QJsonArray{QJsonObject{{QStringLiteral("Protocol"), QStringLiteral("File")},
                                            {QStringLiteral("Id"), QStringLiteral("ms") + QString::number(m_serial + 1)},
                                            {QStringLiteral("Type"), QStringLiteral("Default")},
                                            {QStringLiteral("Container"), m_media.container},
                                            {QStringLiteral("Name"), name},
                                            {QStringLiteral("RunTimeTicks"), runtimeSeconds * kTicksPerSecond},
                                            {QStringLiteral("SupportsDirectStream"), true}}}}});
}

QString FakeEmbyServer::addSeries(const QString &name, int year, const QString &overview)
{
    // "ChildCount" starts at 0 because addSeason raises it with each season.
    return addItem({{QStringLiteral("Name"), name},
                    {QStringLiteral("Type"), QStringLiteral("Series")},
                    {QStringLiteral("IsFolder"), true},
                    {QStringLiteral("ProductionYear"), year},
                    {QStringLiteral("DateCreated"), isoDate(2024, int(m_serial % 300) + 1)},
                    {QStringLiteral("Overview"), overview.isEmpty() ? name + QStringLiteral(", a demo series.") : overview},
                    {QStringLiteral("CommunityRating"), 7.8},
                    {QStringLiteral("Genres"), QJsonArray{QStringLiteral("Comedy")}},
                    {QStringLiteral("Status"), QStringLiteral("Continuing")},
                    {QStringLiteral("ChildCount"), 0}});
}

QString FakeEmbyServer::addSeason(const QString &seriesId, int number)
{
    // Values are copies, so the raised count has to be written back with insert. The series must
    // have been added before, as its name is copied into the season.
    QJsonObject series = m_items.value(seriesId);
    series.insert(QStringLiteral("ChildCount"), series.value(QLatin1String("ChildCount")).toInt() + 1);
    m_items.insert(seriesId, series);
    return addItem({{QStringLiteral("Name"), QStringLiteral("Season %1").arg(number)},
                    {QStringLiteral("Type"), QStringLiteral("Season")},
                    {QStringLiteral("IsFolder"), true},
                    {QStringLiteral("IndexNumber"), number},
                    {QStringLiteral("SeriesId"), seriesId},
                    {QStringLiteral("SeriesName"), series.value(QLatin1String("Name"))},
                    {QStringLiteral("ParentId"), seriesId}});
}

QString FakeEmbyServer::addEpisode(const QString &seasonId, int number, const QString &name, qint64 runtimeSeconds)
{
    // The series id and name come from the season, so a caller passes only the season's id. A
    // later change to the series or season does not reach episodes that exist already.
    const QJsonObject season = m_items.value(seasonId);
    const QString seriesId = season.value(QLatin1String("SeriesId")).toString();
    const int seasonNumber = season.value(QLatin1String("IndexNumber")).toInt();
    // Both dates are spread by number: season 2, episode 3 falls on day 2 * 60 + 3 * 7 = 141,
    // which is 21 May in 2023. Dates stay in airing order across seasons of up to nine episodes,
    // since episode 9 of season 1 lands on day 123 and episode 1 of season 2 on day 127.
    return addItem({{QStringLiteral("Name"), name},
                    {QStringLiteral("Type"), QStringLiteral("Episode")},
                    {QStringLiteral("IsFolder"), false},
                    {QStringLiteral("MediaType"), QStringLiteral("Video")},
                    {QStringLiteral("IndexNumber"), number},
                    {QStringLiteral("ParentIndexNumber"), seasonNumber},
                    {QStringLiteral("SeriesId"), seriesId},
                    {QStringLiteral("SeriesName"), season.value(QLatin1String("SeriesName"))},
                    {QStringLiteral("SeasonId"), seasonId},
                    {QStringLiteral("SeasonName"), season.value(QLatin1String("Name"))},
                    {QStringLiteral("ParentId"), seasonId},
                    {QStringLiteral("Overview"), QStringLiteral("Episode %1 of season %2.").arg(number).arg(seasonNumber)},
                    {QStringLiteral("PremiereDate"), isoDate(2023, seasonNumber * 60 + number * 7)},
                    {QStringLiteral("DateCreated"), isoDate(2024, seasonNumber * 60 + number * 7)},
                    {QStringLiteral("RunTimeTicks"), runtimeSeconds * kTicksPerSecond},
                    {QStringLiteral("MediaSources"),
                     QJsonArray{QJsonObject{{QStringLiteral("Container"), m_media.container},
                                            {QStringLiteral("Id"), QStringLiteral("ms") + QString::number(m_serial + 1)}}}}});
}

QString FakeEmbyServer::addCollection(const QString &name, const QStringList &movieIds)
{
    const QString id = addItem({{QStringLiteral("Name"), name},
                                {QStringLiteral("Type"), QStringLiteral("BoxSet")},
                                {QStringLiteral("IsFolder"), true},
                                {QStringLiteral("ChildCount"), int(movieIds.size())},
                                {QStringLiteral("Overview"), name + QStringLiteral(", a demo collection.")}});
    // Membership is kept on the films, in a list, so one film can belong to several collections
    // and its "ParentId" stays untouched. itemsReply looks in this list when a collection is asked
    // for as the parent. The films must be in the library already.
    for (const QString &movie : movieIds) {
        QJsonObject item = m_items.value(movie);
        QJsonArray parents = item.value(QLatin1String("BoxSetIds")).toArray();
        parents.append(id);
        item.insert(QStringLiteral("BoxSetIds"), parents);
        m_items.insert(movie, item);
    }
    return id;
}

void FakeEmbyServer::setResume(const QString &itemId, qint64 positionSeconds)
{
    // The position is stored per item and not per user, so all users see the same progress. A
    // position of 0 takes the item out of the resume list again.
    m_resumeTicks.insert(itemId, positionSeconds * kTicksPerSecond);
}

// The ids come in the order of the m_items container, not in the order of adding; m_order holds
// the latter.
QStringList FakeEmbyServer::itemIdsOfType(const QString &type) const
{
    QStringList ids;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        if (it->value(QLatin1String("Type")).toString() == type)
            ids.append(it.key());
    return ids;
}

void FakeEmbyServer::setFavourite(const QString &userId, const QString &itemId)
{
    m_favourites[userId].insert(itemId);
}

// The name must match exactly, case included. When several items share it, the one added first
// wins: in the seeded library "Season 1" finds the season of "Northern Line". With no match the
// result is an empty string.
QString FakeEmbyServer::itemNamed(const QString &name) const
{
    for (const QString &id : m_order)
        if (m_items.value(id).value(QLatin1String("Name")).toString() == name)
            return id;
    return {};
}

void FakeEmbyServer::setChapters(const QString &itemId, const QList<QPair<QString, qint64>> &nameAndTicks)
{
    QJsonArray chapters;
    // The index is the size before the append, so chapters count from 0. The finished list
    // replaces the item's earlier chapters.
    for (const auto &[name, ticks] : nameAndTicks)
        chapters.append(QJsonObject{{QStringLiteral("StartPositionTicks"), ticks},
                                    {QStringLiteral("Name"), name},
                                    {QStringLiteral("MarkerType"), QStringLiteral("Chapter")},
                                    {QStringLiteral("ChapterIndex"), chapters.size()}});
    QJsonObject item = m_items.value(itemId);
    item.insert(QStringLiteral("Chapters"), chapters);
    m_items.insert(itemId, item);
}

void FakeEmbyServer::addSpecialFeature(const QString &itemId, const QString &name, const QString &extraType)
{
    // Extras live outside m_items, so they do not turn up in library listings or in the "Similar"
    // route. Their ids still come from the common serial and so cannot clash with the generated id
    // of an item.
    m_specialFeatures[itemId].append(QJsonObject{{QStringLiteral("Id"), nextId()},
                                                 {QStringLiteral("Name"), name},
                                                 {QStringLiteral("ServerId"), kServerId},
                                                 {QStringLiteral("Type"), QStringLiteral("Video")},
                                                 {QStringLiteral("ExtraType"), extraType},
                                                 {QStringLiteral("RunTimeTicks"), qint64(m_media.seconds * kTicksPerSecond)}});
}

void FakeEmbyServer::addTrailer(const QString &itemId, const QString &name)
{
    m_trailers[itemId].append(QJsonObject{{QStringLiteral("Id"), nextId()},
                                          {QStringLiteral("Name"), name},
                                          {QStringLiteral("ServerId"), kServerId},
                                          {QStringLiteral("Type"), QStringLiteral("Trailer")},
                                          {QStringLiteral("ExtraType"), QStringLiteral("Trailer")},
                                          {QStringLiteral("RunTimeTicks"), qint64(m_media.seconds * kTicksPerSecond)}});
}

void FakeEmbyServer::seedLibrary()
{
    const QString arrival = addMovie(QStringLiteral("Arrival at Dawn"), 2019, 6720,
                                     QStringLiteral("A lighthouse keeper waits for a ship that was lost forty years ago."));
    const QString key = addMovie(QStringLiteral("The Copper Key"), 2021, 5880);
    const QString harbour = addMovie(QStringLiteral("Harbour Lights"), 2018, 7260);
    addMovie(QStringLiteral("Midnight Orchard"), 2022, 6300);
    addMovie(QStringLiteral("Quiet Engines"), 2020, 5400);
    const QString salt = addMovie(QStringLiteral("Salt and Stone"), 2017, 8100);
    addCollection(QStringLiteral("The Dawn Collection"), {arrival, harbour});
    // Chapter starts are given in ticks, whereas runtimes and resume positions are in seconds. At
    // ten million ticks a second the two later chapters begin after 20 and 60 minutes of a film
    // that runs 112.
    setChapters(arrival, {{QStringLiteral("Opening"), 0}, {QStringLiteral("The Storm"), 12'000'000'000},
                          {QStringLiteral("Landfall"), 36'000'000'000}});
    addTrailer(arrival, QStringLiteral("Arrival at Dawn — Trailer"));
    addSpecialFeature(arrival, QStringLiteral("Making the Lighthouse"), QStringLiteral("BehindTheScenes"));
    setResume(key, 1800);
    setResume(salt, 3000);

    const QString northern = addSeries(QStringLiteral("Northern Line"), 2021);
    // Two seasons of three episodes give this series an unplayed count of 6.
    for (int s = 1; s <= 2; ++s) {
        const QString season = addSeason(northern, s);
        for (int e = 1; e <= 3; ++e)
            addEpisode(season, e, QStringLiteral("Northern Line %1×%2").arg(s).arg(e), 2700);
    }
    const QString paper = addSeries(QStringLiteral("Paper Satellites"), 2023);
    const QString paperSeason = addSeason(paper, 1);
    QString second;
    for (int e = 1; e <= 4; ++e) {
        const QString episode = addEpisode(paperSeason, e, QStringLiteral("Orbit %1").arg(e), 1500);
        if (e == 2)
            second = episode;
    }
    // 600 of 1500 seconds shows the second episode as 40 percent played, so the resume list holds
    // an episode beside the two films.
    setResume(second, 600);
}

void FakeEmbyServer::addConnectLink(const QString &accessKey, const QString &connectUserId, const QString &localUserId)
{
    // The access key is the lookup key, and the pair ties the Connect user to the local user. The
    // exchange route checks the first and issues a token for the second.
    m_connectLinks.insert(accessKey, {connectUserId, localUserId});
}

std::optional<QString> FakeEmbyServer::userOfRequest(const CapturedRequest &request) const
{
    // A request without a token looks up an empty string; tokenFor stores 32-digit hashes, so that
    // finds nothing and gives nullopt.
    const auto it = m_tokens.constFind(requestToken(request, m_keys));
    if (it == m_tokens.cend())
        return std::nullopt;
    return *it;
}

// One pass over the whole library counts the episodes of each series by id. Callers with many
// items do this once and hand the result on, instead of walking the library again for each series.
QHash<QString, int> FakeEmbyServer::episodeCounts() const
{
    QHash<QString, int> counts;
    for (const QJsonObject &item : m_items) {
        if (item.value(QLatin1String("Type")) == QLatin1String("Episode"))
            ++counts[item.value(QLatin1String("SeriesId")).toString()];
    }
    return counts;
}

QJsonObject FakeEmbyServer::withUserData(QJsonObject item, const QString &userId) const
{
    // This form counts the episodes of the whole library for one item. Lists should use the form
    // that takes the counts.
    return withUserData(std::move(item), userId, episodeCounts());
}

QJsonObject FakeEmbyServer::withUserData(QJsonObject item, const QString &userId,
                                         const QHash<QString, int> &episodeCounts) const
{
    const QString id = item.value(QLatin1String("Id")).toString();
    // An item without a stored position gets 0 here, which marks it as never started: play count
    // 0, no percentage and no last played date.
    const qint64 position = m_resumeTicks.value(id);
    const qint64 runtime = qint64(item.value(QLatin1String("RunTimeTicks")).toDouble());
    QJsonObject data{{QStringLiteral("PlaybackPositionTicks"), position},
                     {QStringLiteral("PlayCount"), position > 0 ? 1 : 0},
                     {QStringLiteral("IsFavorite"), m_favourites.value(userId).contains(id)},
                     {QStringLiteral("Played"), false},
                     {QStringLiteral("Key"), id}};
    // The runtime check prevents a division by zero for items such as folders that have none. For
    // example 1800 of 5880 seconds gives about 30.6 percent.
    if (position > 0 && runtime > 0) {
        data.insert(QStringLiteral("PlayedPercentage"), 100.0 * double(position) / double(runtime));
        data.insert(QStringLiteral("LastPlayedDate"), QStringLiteral("2026-01-05T20:15:00.0000000Z"));
    }
    // "Played" is false for every item, so the number of unplayed episodes equals the number of
    // episodes.
    if (item.value(QLatin1String("Type")) == QLatin1String("Series"))
        data.insert(QStringLiteral("UnplayedItemCount"), episodeCounts.value(id));
    item.insert(QStringLiteral("UserData"), data);
    return item;
}

QList<QJsonObject> FakeEmbyServer::itemsWhere(const std::function<bool(const QJsonObject &)> &keep,
                                              const QString &userId) const
{
    const QHash<QString, int> counts = episodeCounts();
    QList<QJsonObject> items;
    // The inner call returns a fresh list, so its items can be moved out without touching the
    // library.
    for (QJsonObject &item : itemsWhere(keep))
        items.append(withUserData(std::move(item), userId, counts));
    return items;
}

// Walking m_order makes each listing follow the order of adding. The filter sees the stored item,
// before user data is merged in, so it cannot test "UserData".
QList<QJsonObject> FakeEmbyServer::itemsWhere(const std::function<bool(const QJsonObject &)> &keep) const
{
    QList<QJsonObject> items;
    for (const QString &id : m_order) {
        const QJsonObject &item = m_items[id];
        if (keep(item))
            items.append(item);
    }
    return items;
}

// A negative limit means no limit, and a limit of 0 gives an empty page. An empty userId sends the
// items as they are, which suits callers whose items already carry the user's data.
FakeReply FakeEmbyServer::list(const QList<QJsonObject> &items, qsizetype limit, qsizetype start,
                               const QString &userId) const
{
    // The user's data only on what goes out: a library of thousands would cost a page's time many times over.
    const QHash<QString, int> counts = userId.isEmpty() ? QHash<QString, int>() : episodeCounts();
    QJsonArray array;
    for (qsizetype i = std::max<qsizetype>(start, 0); i < items.size(); ++i) {
        if (limit >= 0 && array.size() >= limit)
            break;
        array.append(userId.isEmpty() ? items[i] : withUserData(items[i], userId, counts));
    }
    // The total counts all matches and not just those on this page, so a client can tell that more
    // remain. If m_statedTotal is set, it gets the true number and its result is sent instead.
    const qint64 total = m_statedTotal ? m_statedTotal(items.size()) : items.size();
    return FakeReply::json(QJsonObject{{QStringLiteral("Items"), array},
                                       {QStringLiteral("TotalRecordCount"), double(total)},
                                       {QStringLiteral("StartIndex"), int(start)}});
}

FakeReply FakeEmbyServer::page(const CapturedRequest &request, const QList<QJsonObject> &items,
                               const QString &userId) const
{
    bool limited = false;
    // A missing or unreadable "Limit" turns into -1, while an explicit 0 stays 0; the flag tells
    // the two apart.
    qsizetype limit = request.queryValue(QStringLiteral("Limit")).toLongLong(&limited);
    if (!limited)
        limit = -1;
    // The cap also applies when no limit was asked for. With a cap of 50, a request for 200 and
    // one without a limit both get at most 50 items, under the full total, so the client has to go
    // on with "StartIndex".
    if (m_replyCap >= 0 && (limit < 0 || limit > m_replyCap))
        limit = m_replyCap;
    return list(items, limit, request.queryValue(QStringLiteral("StartIndex")).toLongLong(), userId);
}

FakeReply FakeEmbyServer::itemsReply(const CapturedRequest &request, const QString &userId) const
{
    const QStringList types = request.queryValue(QStringLiteral("IncludeItemTypes")).split(u',', Qt::SkipEmptyParts);
    const QString parent = request.queryValue(QStringLiteral("ParentId"));
    // No types means all types, and no parent means the whole library. Otherwise only direct
    // children match: the id of a series gives its seasons but not its episodes, and the id of a
    // collection gives the films that list it.
    QList<QJsonObject> items = itemsWhere([&](const QJsonObject &item) {
        if (!types.isEmpty() && !types.contains(item.value(QLatin1String("Type")).toString()))
            return false;
        if (parent.isEmpty())
            return true;
        return item.value(QLatin1String("ParentId")) == parent
               || item.value(QLatin1String("BoxSetIds")).toArray().contains(parent);
    });
    if (request.queryValue(QStringLiteral("SortBy")).startsWith(QLatin1String("SortName"))) {
        // The sort names are worked out once per item and sorted together with the item's index,
        // which avoids building them anew in each comparison and moving whole JSON objects about.
        // The stable sort leaves equal names in the order of adding.
        QList<std::pair<QString, qsizetype>> keys;
        for (qsizetype i = 0; i < items.size(); ++i)
            keys.append({sortName(items[i]), i});
        std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QList<QJsonObject> sorted;
        for (const auto &key : keys)
            sorted.append(items[key.second]);
        items = std::move(sorted);
    }
    return page(request, items, userId);
}

FakeReply FakeEmbyServer::handle(const CapturedRequest &request)
{
    // Without the prefix and empty parts, "/emby/Users/42/Items/" under the prefix "/emby" becomes
    // "Users", "42", "Items". Trailing or doubled slashes make no difference.
    const QStringList parts = request.path.mid(m_prefix.size()).split(u'/', Qt::SkipEmptyParts);
    // The bounds check lets a route ask for any index. Route words ignore case, whereas ids are
    // compared exactly.
    const auto is = [&](qsizetype index, const char *word) {
        return index < parts.size() && parts[index].compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    const qsizetype n = parts.size();

    // The routes from here to the posters stand before the token check because their callers may
    // not have a token yet. A route that needs a user belongs below that check.
    if (n == 2 && is(0, "Users") && is(1, "AuthenticateByName") && request.method == "POST") {
        const QJsonObject body = request.jsonBody();
        for (auto it = m_users.cbegin(); it != m_users.cend(); ++it) {
            if (it->name.compare(body.value(QLatin1String("Username")).toString(), Qt::CaseInsensitive) == 0
                && it->password == body.value(QLatin1String("Pw")).toString()) {
                // As Jellyfin does: a new sign-in ends every other token of the same user and device.
                const QString device = requestDeviceId(request);
                // Erasing returns the next iterator, so the loop steps forward itself only when it
                // keeps an entry. The token goes from both tables. Sign-ins that name no device
                // share the empty device id and so end one another.
                for (auto t = m_tokenDevices.begin(); t != m_tokenDevices.end();) {
                    if (t.value() == device && m_tokens.value(t.key()) == it.key()) {
                        m_tokens.remove(t.key());
                        t = m_tokenDevices.erase(t);
                    } else {
                        ++t;
                    }
                }
                const QString token = tokenFor(it.key());
                m_tokenDevices.insert(token, device);
                return FakeReply::json(QJsonObject{
                    {QStringLiteral("User"), QJsonObject{{QStringLiteral("Name"), it->name},
                                                         {QStringLiteral("ServerId"), kServerId},
                                                         {QStringLiteral("Id"), it.key()},
                                                         {QStringLiteral("HasPassword"), true}}},
                    {QStringLiteral("SessionInfo"), QJsonObject{{QStringLiteral("UserId"), it.key()},
                                                                {QStringLiteral("Client"), QStringLiteral("Velmorane")}}},
                    {QStringLiteral("AccessToken"), token},
                    {QStringLiteral("ServerId"), kServerId}});
            }
        }
        // An unknown name and a wrong password get the same answer.
        return FakeReply::text(kBadLogin, 401);
    }
    if (n == 3 && is(0, "System") && is(1, "Info") && is(2, "Public"))
        return FakeReply::json(QJsonObject{{QStringLiteral("LocalAddress"), url()},
                                           {QStringLiteral("ServerName"), QStringLiteral("Velmora Demo Library")},
                                           {QStringLiteral("Version"), QStringLiteral("4.8.10.0")},
                                           {QStringLiteral("ProductName"), QStringLiteral("Emby Server")},
                                           {QStringLiteral("OperatingSystem"), QStringLiteral("Linux")},
                                           {QStringLiteral("Id"), kServerId}});
    if (n == 2 && is(0, "Connect") && is(1, "Exchange")) {
        // The header carries the access key of a Connect link here and not a user's token, so this
        // cannot wait for the token check. The link stays in place after an exchange, and each
        // exchange issues another token.
        const auto link = m_connectLinks.constFind(QString::fromUtf8(request.header("X-Emby-Token")));
        if (link == m_connectLinks.cend() || link->first != request.queryValue(QStringLiteral("ConnectUserId")))
            return unauthorized();
        return FakeReply::json(QJsonObject{{QStringLiteral("LocalUserId"), link->second},
                                           {QStringLiteral("AccessToken"), tokenFor(link->second)}});
    }
    // Posters are public, as on the real servers.
    if (n == 4 && is(0, "Items") && is(2, "Images")) {
        // An unknown id yields an empty object, while an item stored by addItem has at least its
        // id, so emptiness means not found.
        const QJsonObject item = m_items.value(parts[1]);
        if (item.isEmpty())
            return notFound();
        return FakeReply::text(m_poster(item.value(QLatin1String("Name")).toString(), parts[1]), 200, "image/png");
    }

    const std::optional<QString> user = userOfRequest(request);
    if (!user)
        return unauthorized();

    // The prefix match accepts "stream" as well as names with an ending, such as "stream.mp4".
    if (n == 3 && is(0, "Videos") && parts[2].startsWith(QLatin1String("stream"), Qt::CaseInsensitive)) {
        // Trailers are not in m_items, so their lists are searched as well. Whatever the id, the
        // same media file is sent.
        if (!m_items.contains(parts[1]) && !std::any_of(m_trailers.cbegin(), m_trailers.cend(), [&](const auto &l) {
                return std::any_of(l.cbegin(), l.cend(), [&](const QJsonObject &t) { return t.value(QLatin1String("Id")) == parts[1]; });
            }))
            return notFound();
        if (m_media.file.isEmpty())
            return FakeReply::text("No media", 503);
        return FakeServer::fileReply(request, m_media.file, m_media.fileType);
    }
    if (is(0, "Users") && n >= 2) {
        // The user in the path must be the one the token belongs to; another user's id gets 403
        // even if that user exists.
        if (parts[1] != *user)
            return FakeReply::text("Access denied", 403);
        if (n == 2)
            return FakeReply::json(QJsonObject{{QStringLiteral("Name"), m_users.value(*user).name},
                                               {QStringLiteral("ServerId"), kServerId},
                                               {QStringLiteral("Id"), *user},
                                               {QStringLiteral("HasPassword"), true},
                                               {QStringLiteral("Policy"), QJsonObject{{QStringLiteral("IsAdministrator"), false}}}});
        if (n == 3 && is(2, "Items"))
            return itemsReply(request, *user);
        // This must come before the general item route below, which has the same number of parts
        // and would take "Resume" for an item id and answer 404.
        if (n == 4 && is(2, "Items") && is(3, "Resume")) {
            QList<QJsonObject> resume = itemsWhere(
                [&](const QJsonObject &item) { return m_resumeTicks.value(item.value(QLatin1String("Id")).toString()) > 0; },
                *user);
            // The items already carry the user's data, so list is called without a user id and
            // does not merge it a second time.
            return list(resume, request.queryValue(QStringLiteral("Limit")).toInt());
        }
        if (n == 4 && is(2, "Items")) {
            if (!m_items.contains(parts[3]))
                return notFound();
            return FakeReply::json(withUserData(m_items.value(parts[3]), *user));
        }
        if (n == 5 && is(2, "Items") && (is(4, "SpecialFeatures") || is(4, "LocalTrailers"))) {
            if (!m_items.contains(parts[3]))
                return notFound();
            QJsonArray extras;
            for (const QJsonObject &extra : (is(4, "LocalTrailers") ? m_trailers : m_specialFeatures).value(parts[3]))
                extras.append(extra);
            return FakeReply::json(extras);
        }
        if (n == 4 && is(2, "FavoriteItems")) {
            if (!m_items.contains(parts[3]))
                return notFound();
            // The favourites are a set, so repeating either request changes nothing. The reply is
            // built after the change and holds just the "UserData" part with the new state.
            if (request.method == "POST")
                m_favourites[*user].insert(parts[3]);
            else if (request.method == "DELETE")
                m_favourites[*user].remove(parts[3]);
            else
                return FakeReply::withStatus(405);
            return FakeReply::json(withUserData(m_items.value(parts[3]), *user).value(QLatin1String("UserData")).toObject());
        }
    }
    if (n == 3 && is(0, "Shows") && is(2, "Episodes")) {
        if (!m_items.contains(parts[1]))
            return notFound();
        // Episodes of all seasons of the series come in the order of adding, with the limit, start
        // and cap of page applied.
        return page(request,
                    itemsWhere([&](const QJsonObject &item) {
                        return item.value(QLatin1String("SeriesId")) == parts[1]
                               && item.value(QLatin1String("Type")) == QLatin1String("Episode");
                    }),
                    *user);
    }
    if (n == 3 && is(0, "Items") && is(2, "Similar")) {
        const QJsonObject item = m_items.value(parts[1]);
        if (item.isEmpty())
            return notFound();
        const QJsonValue type = item.value(QLatin1String("Type"));
        // Similar means no more than the same type, with the item itself left out.
        return list(itemsWhere(
                        [&](const QJsonObject &other) {
                            return other.value(QLatin1String("Type")) == type && other.value(QLatin1String("Id")) != parts[1];
                        },
                        *user),
                    request.queryValue(QStringLiteral("Limit")).toInt());
    }
    // Unknown paths reach this point only with a valid token; without one they have already been
    // answered with 401.
    return notFound();
}

FakeEmbyConnect::FakeEmbyConnect(FakeServer &http)
    : m_http(http)
{
    m_http.on("POST", QStringLiteral("/service/user/authenticate"), [this](const CapturedRequest &r) {
        // The body is a URL-encoded form, and full decoding turns "%40" back into "@". QUrlQuery
        // leaves a plus sign as it is, so a space has to arrive as "%20".
        const QUrlQuery form(QString::fromUtf8(r.body));
        const QString name = form.queryItemValue(QStringLiteral("nameOrEmail"), QUrl::FullyDecoded);
        const auto account = m_accounts.constFind(name);
        if (account == m_accounts.cend() || account->first != form.queryItemValue(QStringLiteral("rawpw"), QUrl::FullyDecoded))
            return FakeReply::text("Invalid username or password", 401);
        return FakeReply::json(QJsonObject{
            {QStringLiteral("AccessToken"), tokenFor(account->second)},
            {QStringLiteral("User"), QJsonObject{{QStringLiteral("Id"), account->second},
                                                 {QStringLiteral("Name"), name},
                                                 {QStringLiteral("DisplayName"), name},
                                                 {QStringLiteral("Email"), name},
                                                 {QStringLiteral("IsActive"), QStringLiteral("true")}}}});
    });
    m_http.on("GET", QStringLiteral("/service/servers"), [this](const CapturedRequest &r) {
        const QString user = r.queryValue(QStringLiteral("UserId"));
        // The token is worked out again from the user id and compared, so tokenFor has to give the
        // same user the same token each time. The second test refuses ids that have no account.
        if (QString::fromUtf8(r.header("X-Connect-UserToken")) != tokenFor(user) || !m_servers.contains(user))
            return FakeReply::text("Unauthorized", 401);
        QJsonArray servers;
        for (const QJsonObject &server : m_servers.value(user))
            servers.append(server);
        return FakeReply::json(servers);
    });
}

QString FakeEmbyConnect::addAccount(const QString &nameOrEmail, const QString &password)
{
    // Ids start at 70001 and follow the number of accounts, so each account needs a name of its
    // own for the ids to stay distinct.
    const QString id = QString::number(70000 + m_accounts.size() + 1);
    m_accounts.insert(nameOrEmail, {password, id});
    // The empty entry lets an account without linked servers get an empty list instead of a 401.
    m_servers.insert(id, {});
    return id;
}

void FakeEmbyConnect::linkServer(const QString &connectUserId, const QJsonObject &server)
{
    m_servers[connectUserId].append(server);
}

}  // namespace velmora::test
