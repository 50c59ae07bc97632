#pragma once

// The demo panel's films and series: get_vod_streams, get_series and get_series_info answers, the same for
// every account. Their streams are the demo clip, under /movie/ and /series/.

#include <QByteArray>
#include <QString>

namespace velmora::demo {

[[nodiscard]] QByteArray filmsJson(const QString &baseUrl);
[[nodiscard]] QByteArray seriesJson(const QString &baseUrl);
// An object with "info" and "episodes"; "episodes" is an empty list for an unknown series, as panels answer.
[[nodiscard]] QByteArray seriesInfoJson(const QString &seriesId);

}  // namespace velmora::demo
