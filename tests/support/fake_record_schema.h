#pragma once

// The fields of the account server's collections, as its schema holds them: a filter, a sort or a
// "fields" list may name them, a body may set them, and nothing else reaches a record.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::test {

struct RecordSchema
{
    QString name;
    QString ownerField;   // empty: shared, read by every signed-in user and written by no one
    QStringList fields;   // the collection's own fields, the owner field among them

    // "id", "created", "updated" and the collection's own fields.
    [[nodiscard]] bool knows(const QString &field) const;
    // The first name in names that the collection does not know; empty when it knows them all.
    [[nodiscard]] QString firstUnknown(const QStringList &names) const;
    // Only the collection's own fields of body: the server drops the rest of a submitted body.
    [[nodiscard]] QJsonObject writable(const QJsonObject &body) const;
};

// Every collection the system reads or writes, "users" excepted.
[[nodiscard]] const QList<RecordSchema> &systemCollections();
// The "users" collection; its password and token key are hidden fields that no request may name.
[[nodiscard]] const RecordSchema &usersSchema();

}  // namespace velmora::test
