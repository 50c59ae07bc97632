#pragma once

#include "data/guide/epg_index.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFuture>

namespace velmora {

// Reads an XMLTV feed into the guide index. Pure (no shared state), so it may run on any thread.
// A feed that is not well-formed XML, or any other reader failure, gives the empty index, never a partial one.
[[nodiscard]] EpgIndex parseXmltv(QByteArrayView feed);

// The same on a worker of the global thread pool: the feed is moved in, the index handed back.
[[nodiscard]] QFuture<EpgIndex> parseXmltvInBackground(QByteArray feed);

}  // namespace velmora
