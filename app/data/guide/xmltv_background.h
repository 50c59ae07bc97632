#pragma once

#include "data/guide/epg_index.h"

#include <QByteArray>
#include <QCoroTask>

namespace velmora {

// readXmltv on a worker: the feed is moved in, the index (or the failure) handed back.
[[nodiscard]] QCoro::Task<EpgIndex> readXmltvInBackground(QByteArray feed);

}  // namespace velmora
