// The account server's record API: password sign-in, token refresh, and the records of each collection
// under the owner rules, read and written the way the real server reads and writes them.

#include "fake_account_server.h"

#include "fake_field_picker.h"
#include "fake_record_params.h"
#include "fake_record_query.h"

#include <QJsonArray>

namespace velmora::test {

namespace {

// dispatch() cuts this prefix off and splits the rest, so "/api/collections/favorites/records/abc"
// becomes "favorites", "records" and "abc".
const QString kRecordsPrefix = QStringLiteral("/api/collections/");

// Accepts the same shape that newId() makes: exactly 15 characters, each a lower-case ASCII letter
// or a digit. One capital letter is enough to refuse an id.
bool isValidId(const QString &id)
{
    if (id.size() != 15)
        return false;
    for (QChar c : id)
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    return true;
}

QString fieldsOf(const CapturedRequest &request)
{
    return RecordParams(request.rawQuery).value(QStringLiteral("fields"));
}

// "fields" picks from the whole object passed in. For a sign-in that object is the wrapper around
// token and record, not the record alone.
FakeReply recordReply(const QJsonObject &record, const CapturedRequest &request)
{
    return FakeReply::json(pickFields(record, fieldsOf(request)));
}

// A list's filter, sort and paging, as far as the server can read them.
struct ListRequest
{
    RecordFilter filter;
    RecordSort sort;
    ListPaging paging;

    // None when the server refuses the query: a malformed filter, sort or paging value, or a field the
    // collection does not know.
    static std::optional<ListRequest> parse(const CapturedRequest &request, const RecordSchema &schema, int maxPerPage)
    {
        const RecordParams params(request.rawQuery);
        const auto filter = RecordFilter::parse(params.value(QStringLiteral("filter")));
        const auto sort = RecordSort::parse(params.value(QStringLiteral("sort")));
        const auto paging = ListPaging::parse(params, maxPerPage);
        // The fields of the filter and the sort are checked in one go; an empty string from
        // firstUnknown() means that the schema knows them all. The caller gets no hint which part
        // was at fault, so each refusal carries the same message.
        if (!filter || !sort || !paging || !schema.firstUnknown(filter->fields() + sort->fields()).isEmpty())
            return std::nullopt;
        return ListRequest{*filter, *sort, *paging};
    }
};

// Takes the matches by value because the sort reorders them in place. The caller must already have
// applied the filter and the owner rule, since the totals are counted from this list.
FakeReply listReply(QList<QJsonObject> matching, const ListRequest &list, const CapturedRequest &request)
{
    list.sort.apply(matching);
    const ListPaging &paging = list.paging;
    QJsonArray items;
    // Pages count from 1: page 3 at 20 per page starts at index 40. The cast comes before the
    // multiplication so that a large page number is not multiplied as int. A page past the end
    // gives an empty "items", not an error.
    const qsizetype first = qsizetype(paging.page - 1) * paging.perPage;
    for (qsizetype i = first; i < matching.size() && i < first + paging.perPage; ++i)
        items.append(matching.at(i));
    const qsizetype total = matching.size();
    // Rounds up, and relies on perPage being above zero: 41 records at 20 per page give (41 + 19)
    // / 20 = 3 pages, and no records give 19 / 20 = 0.
    const qsizetype pages = (total + paging.perPage - 1) / paging.perPage;
    // With skipTotal set, both totals are sent as -1, while the items are the same as without it.
    const QJsonObject reply{{QStringLiteral("page"), paging.page},
                            {QStringLiteral("perPage"), paging.perPage},
                            {QStringLiteral("totalItems"), paging.skipTotal ? -1 : double(total)},
                            {QStringLiteral("totalPages"), paging.skipTotal ? -1 : double(pages)},
                            {QStringLiteral("items"), items}};
    return FakeReply::json(pickListFields(reply, fieldsOf(request)));
}

}  // namespace

// A guest reads nothing, and an empty ownerField opens the collection to any signed-in user. A
// record without its owner field compares as an empty string and so belongs to no user. Updates
// and deletes use this rule too, to find the records a user may touch.
bool FakeAccountServer::Collection::readableBy(const std::optional<QString> &userId, const QJsonObject &record) const
{
    return userId && (schema.ownerField.isEmpty() || record.value(schema.ownerField).toString() == *userId);
}

// Settles the request in a fixed order: the shape of the path, the collection, the sign-in, then
// the method. An unknown collection is therefore a 404 even for a guest while guests are refused.
FakeReply FakeAccountServer::dispatch(const CapturedRequest &request)
{
    if (!request.path.startsWith(kRecordsPrefix))
        return error(404, kNotFound);
    const QStringList segments = request.path.mid(kRecordsPrefix.size()).split(QLatin1Char('/'));
    const QString &name = segments.at(0);
    const bool users = name == usersSchema().name;

    // These two routes come before the guest check, so that a password sign-in, which has no token
    // yet, still works while guests are refused.
    if (users && segments.size() == 2 && request.method == "POST") {
        if (segments.at(1) == QLatin1String("auth-with-password"))
            return authWithPassword(request);
        if (segments.at(1) == QLatin1String("auth-refresh"))
            return authRefresh(request);
    }
    // A trailing slash, as in "favorites/records/", splits into three segments with an empty last
    // one. It is refused here because an empty id further down means the whole collection.
    if (segments.size() < 2 || segments.size() > 3 || segments.at(1) != QLatin1String("records")
        || (segments.size() == 3 && segments.at(2).isEmpty()))
        return error(404, kNotFound);
    const QString id = segments.size() == 3 ? segments.at(2) : QString();

    // Users are kept in m_users, so their collection is let through by name without a lookup here.
    if (!users && !m_collections.contains(name))
        return error(404, QStringLiteral("Missing collection context."));
    const auto userId = recordUser(request);
    if (!userId && m_guestsRefused)
        return error(401, kAuthRequired);
    if (users)
        return usersRoute(userId, id, request);
    // The subscript would create a missing collection; the contains() check above rules that out.
    return recordsRoute(m_collections[name], userId, id, request);
}

// An empty body arrives here as an empty object and so ends in the "Cannot be blank." errors, not
// in a formatting error. A wrong password and an unknown email get the same answer.
FakeReply FakeAccountServer::authWithPassword(const CapturedRequest &request)
{
    const auto body = objectBody(request);
    if (!body)
        return error(400, kBadBody);
    const QString identity = body->value(QStringLiteral("identity")).toString();
    const QString password = body->value(QStringLiteral("password")).toString();
    // A value that is not a string, such as a number, also reads as empty and is reported as
    // blank.
    if (identity.isEmpty() || password.isEmpty()) {
        QJsonObject data;
        const QJsonObject blank{{QStringLiteral("code"), QStringLiteral("validation_required")},
                                {QStringLiteral("message"), QStringLiteral("Cannot be blank.")}};
        if (identity.isEmpty())
            data.insert(QStringLiteral("identity"), blank);
        if (password.isEmpty())
            data.insert(QStringLiteral("password"), blank);
        return error(400, kAuthFailed, data);
    }
    // m_users is keyed by id, so the email has to be searched for. It matches in any letter case,
    // the password only exactly.
    for (auto it = m_users.cbegin(); it != m_users.cend(); ++it) {
        if (it->record.value(QStringLiteral("email")).toString().compare(identity, Qt::CaseInsensitive) == 0
            && it->password == password)
            return authReply(it.key(), request);
    }
    return error(400, kAuthFailed);
}

// Needs a valid token whether or not guests are refused. The user's token key stays as it is, so
// the old token keeps working until it expires.
FakeReply FakeAccountServer::authRefresh(const CapturedRequest &request)
{
    const auto userId = recordUser(request);
    if (!userId)
        return error(401, kAuthRequired);
    return authReply(*userId, request);
}

FakeReply FakeAccountServer::authReply(const QString &userId, const CapturedRequest &request) const
{
    return recordReply(QJsonObject{{QStringLiteral("token"), tokenFor(userId)},
                                   {QStringLiteral("record"), userRecord(userId)}},
                       request);
}

// A user sees their own record only, and writes none through the API.
FakeReply FakeAccountServer::usersRoute(const std::optional<QString> &userId, const QString &id,
                                        const CapturedRequest &request) const
{
    if (request.method == "GET" && id.isEmpty()) {
        const auto list = ListRequest::parse(request, usersSchema(), m_maxPerPage);
        if (!list)
            return error(400, kBadQuery);
        QList<QJsonObject> matching;
        // The list holds one record at most; a guest gets an empty page with status 200.
        if (userId && list->filter.matches(userRecord(*userId)))
            matching.append(userRecord(*userId));
        return listReply(matching, *list, request);
    }
    // Another user's id gets the same 404 as an id that does not exist, so the answer does not
    // tell the two apart.
    if (request.method == "GET")
        return userId && id == *userId ? recordReply(userRecord(id), request) : error(404, kNotFound);
    return error(403, kForbidden);
}

// An empty id stands for the collection as a whole, and together with the method it selects the
// operation.
FakeReply FakeAccountServer::recordsRoute(Collection &collection, const std::optional<QString> &userId,
                                          const QString &id, const CapturedRequest &request)
{
    const QByteArray &method = request.method;
    if (id.isEmpty() && method == "GET")
        return listRecords(collection, userId, request);
    if (id.isEmpty() && method == "POST")
        return createRecord(collection, userId, request);
    if (!id.isEmpty() && method == "GET")
        return viewRecord(collection, userId, id, request);
    if (!id.isEmpty() && method == "PATCH")
        return updateRecord(collection, userId, id, request);
    if (!id.isEmpty() && method == "DELETE")
        return deleteRecord(collection, userId, id);
    // Reached, for example, by a POST with an id or a DELETE without one.
    return error(405, QStringLiteral("Method Not Allowed."));
}

// The query is read before the owner rule narrows the records, so a guest's bad query is refused too.
FakeReply FakeAccountServer::listRecords(const Collection &collection, const std::optional<QString> &userId,
                                         const CapturedRequest &request) const
{
    const auto list = ListRequest::parse(request, collection.schema, m_maxPerPage);
    if (!list)
        return error(400, kBadQuery);
    QList<QJsonObject> matching;
    // Records that the user may not read are left out before anything is counted, so the totals do
    // not reveal them.
    for (const QJsonObject &r : collection.records)
        if (collection.readableBy(userId, r) && list->filter.matches(r))
            matching.append(r);
    return listReply(matching, *list, request);
}

FakeReply FakeAccountServer::viewRecord(const Collection &collection, const std::optional<QString> &userId,
                                        const QString &id, const CapturedRequest &request) const
{
    // Someone else's record falls through to the 404 below, just like a missing one.
    for (const QJsonObject &r : collection.records)
        if (r.value(QStringLiteral("id")).toString() == id && collection.readableBy(userId, r))
            return recordReply(r, request);
    return error(404, kNotFound);
}

FakeReply FakeAccountServer::createRecord(Collection &collection, const std::optional<QString> &userId,
                                          const CapturedRequest &request)
{
    const RecordSchema &schema = collection.schema;
    // A collection without an owner field is read-only through the API, so this comes before the
    // body or the user is looked at. Tests fill such a collection with seed().
    if (schema.ownerField.isEmpty())
        return error(403, kForbidden);
    const auto body = objectBody(request);
    if (!body)
        return error(400, kBadBody);
    // The owner rule: a record can only be created for the signed-in account.
    if (!userId || body->value(schema.ownerField).toString() != *userId)
        return error(400, kCreateFailed);
    QString id = body->value(QStringLiteral("id")).toString();
    // A client may choose the id itself, if it is well formed and not yet used in this collection.
    // The same id in another collection does not matter.
    if (!id.isEmpty() && (!isValidId(id) || record(schema.name, id))) {
        return error(400, kCreateFailed,
                     {{QStringLiteral("id"),
                       QJsonObject{{QStringLiteral("code"), QStringLiteral("validation_invalid_id")},
                                   {QStringLiteral("message"), QStringLiteral("The model id is invalid or already exists.")}}}});
    }
    if (id.isEmpty())
        id = newId();
    // The body's fields go in first and the server's own after them, so a client's "created" or
    // "collectionId" cannot survive. One reading of the clock makes "created" and "updated" equal
    // on a new record.
    QJsonObject stored = schema.writable(*body);
    const QString now = timestamp();
    stored.insert(QStringLiteral("collectionId"), collection.id);
    stored.insert(QStringLiteral("collectionName"), schema.name);
    stored.insert(QStringLiteral("id"), id);
    stored.insert(QStringLiteral("created"), now);
    stored.insert(QStringLiteral("updated"), now);
    collection.records.append(stored);
    return recordReply(stored, request);
}

FakeReply FakeAccountServer::updateRecord(Collection &collection, const std::optional<QString> &userId,
                                          const QString &id, const CapturedRequest &request)
{
    const RecordSchema &schema = collection.schema;
    if (schema.ownerField.isEmpty())
        return error(403, kForbidden);
    // Iterates by non-const reference because the changes are written straight into the stored
    // record.
    for (QJsonObject &r : collection.records) {
        if (r.value(QStringLiteral("id")).toString() != id || !collection.readableBy(userId, r))
            continue;
        // The body is read only once the record is found, so a broken body sent to an unknown id
        // gets 404, not 400.
        const auto body = objectBody(request);
        if (!body)
            return error(400, kBadBody);
        // userId is set at this point, because readableBy() has refused guests. The body may
        // repeat the owner but not hand the record to someone else.
        if (body->contains(schema.ownerField) && body->value(schema.ownerField).toString() != *userId)
            return error(400, kUpdateFailed);
        // This is a merge: fields that the body leaves out keep their values.
        const QJsonObject changes = schema.writable(*body);
        for (auto it = changes.begin(); it != changes.end(); ++it)
            r.insert(it.key(), it.value());
        // Stamped after the merge so that the server's time stands, and stamped even when the body
        // changed nothing.
        r.insert(QStringLiteral("updated"), timestamp());
        return recordReply(r, request);
    }
    return error(404, kNotFound);
}

FakeReply FakeAccountServer::deleteRecord(Collection &collection, const std::optional<QString> &userId,
                                          const QString &id)
{
    if (collection.schema.ownerField.isEmpty())
        return error(403, kForbidden);
    for (qsizetype i = 0; i < collection.records.size(); ++i) {
        if (collection.records.at(i).value(QStringLiteral("id")).toString() != id
            || !collection.readableBy(userId, collection.records.at(i)))
            continue;
        // Removing shifts the later indexes, which does no harm because the loop ends here.
        collection.records.removeAt(i);
        return FakeReply::withStatus(204);
    }
    return error(404, kNotFound);
}

}  // namespace velmora::test
