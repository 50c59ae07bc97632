#pragma once

#include "data/guide/epg_index.h"

#include <QByteArray>
#include <QByteArrayView>

namespace velmora {

// Reads an XMLTV feed into the guide index. Pure (no shared state), so it may run on any thread. A feed
// that is not well-formed XML, or any other reader failure, throws Exception saying why (line and column for
// malformed XML); more than kMaxGuideProgrammes programmes throw TooManyEntries. Never a partial index.
[[nodiscard]] EpgIndex readXmltv(QByteArrayView feed);
// The same with every failure giving the empty index.
[[nodiscard]] EpgIndex parseXmltv(QByteArrayView feed);

}  // namespace velmora
