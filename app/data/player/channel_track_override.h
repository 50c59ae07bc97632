#pragma once

// The audio and subtitle languages remembered for one channel. Stored as {"a": ..., "s": ...}, each key
// left out when none: a stored format.

#include "platform/json_writer.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmora {

struct ChannelTrackOverride
{
    std::optional<QString> a;  // audio language
    std::optional<QString> s;  // subtitle language, or "off"

    // Worth keeping when either language is non-empty text.
    [[nodiscard]] bool isSet() const { return (a && !a->isEmpty()) || (s && !s->isEmpty()); }

    [[nodiscard]] QJsonObject toJson() const;
    // The stored keys in the order of the fields.
    [[nodiscard]] static const JsonOrder &jsonOrder();
    // "a" and "s" are optional texts; another type is a ProgrammingError.
    [[nodiscard]] static ChannelTrackOverride fromJson(const QJsonObject &json);

    bool operator==(const ChannelTrackOverride &) const = default;
};

}  // namespace velmora
