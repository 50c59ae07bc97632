#pragma once

#include "data/guide/epg_index.h"

#include <QByteArray>
#include <QByteArrayView>

namespace velmora {

// Reads an XMLTV feed into the guide index. Pure (no shared state), so it may run on any thread. A feed
// that is not well-formed XML, or any other reader failure, throws Exception saying why (line and column for
// malformed XML; also a programme inside a programme, or elements nested past 1,024 levels); invalid
// UTF-8 is replaced by U+FFFD, and stray characters are mended (data/guide/xml_mend.h) before a feed is
// failed; more than kMaxGuideProgrammes programmes throw TooManyEntries. Never a partial index.
[[nodiscard]] EpgIndex readXmltv(QByteArrayView feed);
// The same with every failure giving the empty index.
[[nodiscard]] EpgIndex parseXmltv(QByteArrayView feed);
// Benchmarks: readXmltv as on an expat without reparse deferral, where the slices alone keep it linear.
[[nodiscard]] EpgIndex readXmltvWithoutReparseDeferral(QByteArrayView feed);

}  // namespace velmora
