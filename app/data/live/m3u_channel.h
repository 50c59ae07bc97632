#pragma once

#include <QString>

#include <optional>

namespace velmora {

// One playlist entry: an "#EXTINF" line and the URL line after it. An attribute that is missing is absent; one
// written as "" is empty text.
struct M3uChannel
{
    QString name;
    QString url;
    std::optional<QString> tvgId;
    std::optional<QString> tvgLogo;
    std::optional<QString> groupTitle;
};

}  // namespace velmora
