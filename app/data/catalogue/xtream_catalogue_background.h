#pragma once

// The Xtream catalogue mappings on a worker (platform/background.h): the lists of big panels take a while.
// Same results and failures as the functions they call.

#include "data/catalogue/xtream_catalogue.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

namespace velmora::xtream {

[[nodiscard]] QCoro::Task<QList<VodItem>> vodItemsInBackground(QByteArray body, QString providerId);
[[nodiscard]] QCoro::Task<QList<SeriesItem>> seriesItemsInBackground(QByteArray body, QString providerId);
[[nodiscard]] QCoro::Task<SeriesDetail> seriesDetailInBackground(QByteArray body);

}  // namespace velmora::xtream
