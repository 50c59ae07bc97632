#pragma once

// The benchmark's peer for the catalogue readers: a plain simdjson on-demand loop on one thread that builds
// the same records as the readers, with the same text conversions, from the same padded reply. Built once
// per simdjson kernel like the readers, so that both read values with the kernel this processor has.

#include "data/catalogue/catalogue_records.h"
#include "data/catalogue/server_records.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmora::catalogue_peer {

// reply has at least simdjson's padding past its end (its capacity); a malformed one throws.
[[nodiscard]] QList<VodItem> xtreamFilms(const QByteArray &reply, const QString &providerId);
[[nodiscard]] QList<VodItem> embyFilms(const QByteArray &reply, const server_records::EmbyListContext &context);
// The Xtream loop's reading alone: the same fields' values, and no records. Gives the entries read.
[[nodiscard]] qsizetype xtreamFilmsScan(const QByteArray &reply);

}  // namespace velmora::catalogue_peer
