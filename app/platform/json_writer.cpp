#include "platform/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QSet>

namespace velmora {

namespace {

// Qt's own compact text; a scalar goes through a one-element list, since a document holds containers only.
void appendQt(QByteArray &out, const QJsonValue &value)
{
    if (value.isObject()) {
        out += QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    } else if (value.isArray()) {
        out += QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    } else {
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        out += QByteArrayView(wrapped).sliced(1, wrapped.size() - 2);
    }
}

void append(QByteArray &out, const QJsonValue &value, const JsonOrder *order);

void appendMember(QByteArray &out, bool &first, const QString &key, const QJsonValue &value, const JsonOrder *order)
{
    if (!first)
        out += ',';
    first = false;
    appendQt(out, QJsonValue(key));
    out += ':';
    append(out, value, order);
}

void append(QByteArray &out, const QJsonValue &value, const JsonOrder *order)
{
    if (!order || order->isQtOrder() || !(value.isObject() || value.isArray())) {
        appendQt(out, value);
        return;
    }
    if (value.isArray()) {
        out += '[';
        bool first = true;
        for (const QJsonValue &element : value.toArray()) {
            if (!first)
                out += ',';
            first = false;
            append(out, element, order->eachOrder());
        }
        out += ']';
        return;
    }
    const QJsonObject object = value.toObject();
    out += '{';
    bool first = true;
    QSet<QString> named;
    for (const JsonField &field : order->fields()) {
        if (named.contains(field.name))
            continue;
        named.insert(field.name);
        const auto it = object.constFind(field.name);
        if (it != object.constEnd())
            appendMember(out, first, field.name, it.value(), field.order.get());
    }
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        if (!named.contains(it.key()))
            appendMember(out, first, it.key(), it.value(), order->eachOrder());
    out += '}';
}

}  // namespace

JsonOrder JsonOrder::each(const JsonOrder &element)
{
    return JsonOrder().withEach(element);
}

JsonOrder JsonOrder::withEach(const JsonOrder &element) const
{
    JsonOrder order = *this;
    order.m_each = std::make_shared<const JsonOrder>(element);
    return order;
}

QStringList JsonOrder::keys() const
{
    QStringList out;
    for (const JsonField &field : m_fields)
        out << field.name;
    return out;
}

QByteArray writeJson(const QJsonValue &value, const JsonOrder &order)
{
    QByteArray out;
    append(out, value, &order);
    return out;
}

}  // namespace velmora
