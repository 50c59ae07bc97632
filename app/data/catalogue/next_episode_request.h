#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace velmora {

// The episode after the playing channel: one look-up per playing channel, whatever its title says.
struct NextEpisodeRequest
{
    QString currentId;  // the playing channel's id
    std::optional<QString> seriesKey;
    QString title;

    friend bool operator==(const NextEpisodeRequest &a, const NextEpisodeRequest &b)
    {
        return a.currentId == b.currentId;
    }
};

}  // namespace velmora

template <>
struct std::hash<velmora::NextEpisodeRequest>
{
    std::size_t operator()(const velmora::NextEpisodeRequest &request) const noexcept
    {
        return qHash(request.currentId);
    }
};
