#include "platform/channel/channel_value.h"

#include <QStringList>

namespace velmora {

std::optional<bool> ChannelValue::toBool() const
{
    if (const bool *value = std::get_if<bool>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<qint64> ChannelValue::toInt() const
{
    if (const qint64 *value = std::get_if<qint64>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<double> ChannelValue::toDouble() const
{
    if (const double *value = std::get_if<double>(&m_value))
        return *value;
    return std::nullopt;
}

const ChannelValue &ChannelValue::entry(const QString &key) const
{
    static const ChannelValue absent;
    if (const ChannelMap *entries = map()) {
        const auto found = entries->find(key);
        if (found != entries->end())
            return found->second;
    }
    return absent;
}

bool ChannelValue::hasEntry(const QString &key) const
{
    const ChannelMap *entries = map();
    return entries && entries->contains(key);
}

QString ChannelValue::debugText() const
{
    switch (kind()) {
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Bool:
        return *toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Int:
        return QString::number(*toInt());
    case Kind::Double:
        return QString::number(*toDouble(), 'g', 17) + QStringLiteral("d");
    case Kind::Text:
        return QLatin1Char('"') + *text() + QLatin1Char('"');
    case Kind::List: {
        QStringList items;
        for (const ChannelValue &item : *list())
            items.append(item.debugText());
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Kind::Map: {
        QStringList items;
        for (const auto &[key, item] : *map())
            items.append(QLatin1Char('"') + key + QStringLiteral("\": ") + item.debugText());
        return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    }
    return {};
}

}  // namespace velmora
