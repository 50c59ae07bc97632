#pragma once

// The one writer of the JSON text the application stores or sends. QJsonObject keeps its keys sorted,
// so a record whose keys have an order of their own says it with a JsonOrder: its keys in that order,
// and the orders of the objects and lists below them. Values keep Qt's text forms, and reading stays
// indifferent to the order.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace velmora {

class JsonOrder;

// One key of a record and the order of the value under it.
struct JsonField
{
    JsonField(const char *name) : name(QString::fromUtf8(name)) {}  // NOLINT(google-explicit-constructor)
    JsonField(QString name) : name(std::move(name)) {}              // NOLINT(google-explicit-constructor)
    JsonField(QString name, const JsonOrder &order);
    JsonField(const char *name, const JsonOrder &order) : JsonField(QString::fromUtf8(name), order) {}

    QString name;
    std::shared_ptr<const JsonOrder> order;  // none: Qt's order below
};

class JsonOrder
{
public:
    // Qt's order, keys sorted, all the way down.
    JsonOrder() = default;
    // An object's keys in this order; keys left unnamed follow, sorted.
    JsonOrder(std::initializer_list<JsonField> fields) : m_fields(fields) {}
    explicit JsonOrder(QList<JsonField> fields) : m_fields(std::move(fields)) {}

    // Every element of a list, or every value of an object keyed by ids, in this order.
    [[nodiscard]] static JsonOrder each(const JsonOrder &element);
    // This order, with the values under keys it does not name in the order given.
    [[nodiscard]] JsonOrder withEach(const JsonOrder &element) const;

    [[nodiscard]] bool isQtOrder() const { return m_fields.isEmpty() && !m_each; }
    [[nodiscard]] const QList<JsonField> &fields() const { return m_fields; }
    [[nodiscard]] const JsonOrder *eachOrder() const { return m_each.get(); }
    // The names of the fields, in order.
    [[nodiscard]] QStringList keys() const;

private:
    QList<JsonField> m_fields;
    std::shared_ptr<const JsonOrder> m_each;
};

inline JsonField::JsonField(QString name, const JsonOrder &order)
    : name(std::move(name))
    , order(std::make_shared<const JsonOrder>(order))
{
}

// An object and the order its text is written in; a plain object is written in Qt's order.
struct OrderedJsonObject
{
    OrderedJsonObject() = default;
    OrderedJsonObject(const QJsonObject &object) : object(object) {}  // NOLINT(google-explicit-constructor)
    OrderedJsonObject(std::initializer_list<QPair<QString, QJsonValue>> fields) : object(fields) {}
    OrderedJsonObject(const QJsonObject &object, const JsonOrder &order) : object(object), order(order) {}

    QJsonObject object;
    JsonOrder order;
};

// Compact JSON text of the value, objects' keys in the order given. A scalar is written as Qt writes it.
[[nodiscard]] QByteArray writeJson(const QJsonValue &value, const JsonOrder &order = {});

}  // namespace velmora
