#pragma once

// One value of the standard method codec: null, bool, 64-bit integer, double, text, list, or map with text
// keys. The kinds never convert into each other: a double is not an integer, a bool is not a number.

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace velmora {

class ChannelValue;
using ChannelList = std::vector<ChannelValue>;
using ChannelMap = std::map<QString, ChannelValue>;

class ChannelValue
{
public:
    enum class Kind { Null, Bool, Int, Double, Text, List, Map };

    ChannelValue() = default;
    ChannelValue(bool value)
        : m_value(value)
    {
    }
    ChannelValue(int value)
        : m_value(qint64(value))
    {
    }
    ChannelValue(qint64 value)
        : m_value(value)
    {
    }
    ChannelValue(double value)
        : m_value(value)
    {
    }
    ChannelValue(QString value)
        : m_value(std::move(value))
    {
    }
    ChannelValue(ChannelList value)
        : m_value(std::move(value))
    {
    }
    ChannelValue(ChannelMap value)
        : m_value(std::move(value))
    {
    }
    // A C string would silently become a bool.
    ChannelValue(const char *) = delete;

    [[nodiscard]] Kind kind() const { return Kind(m_value.index()); }
    [[nodiscard]] bool isNull() const { return kind() == Kind::Null; }

    // Each gives the value only when it is of that kind.
    [[nodiscard]] std::optional<bool> toBool() const;
    [[nodiscard]] std::optional<qint64> toInt() const;
    [[nodiscard]] std::optional<double> toDouble() const;
    [[nodiscard]] const QString *text() const { return std::get_if<QString>(&m_value); }
    [[nodiscard]] const ChannelList *list() const { return std::get_if<ChannelList>(&m_value); }
    [[nodiscard]] const ChannelMap *map() const { return std::get_if<ChannelMap>(&m_value); }

    // The entry of a map under key; a null value when this is no map or the key is absent.
    [[nodiscard]] const ChannelValue &entry(const QString &key) const;
    [[nodiscard]] bool hasEntry(const QString &key) const;

    // A short readable form for test failures and logs of shapes (never of secrets' values).
    [[nodiscard]] QString debugText() const;

    friend bool operator==(const ChannelValue &, const ChannelValue &) = default;

private:
    std::variant<std::monostate, bool, qint64, double, QString, ChannelList, ChannelMap> m_value;
};

}  // namespace velmora

Q_DECLARE_METATYPE(velmora::ChannelValue)
