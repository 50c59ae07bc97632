#pragma once

#include "data/live/m3u_channel.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace velmora {

// Turns playlist text into its entries, in playlist order. Pure and linear in the size of the text; any input,
// binary or truncated, gives a (possibly empty) list.
class M3uParser
{
public:
    M3uParser() = delete;

    [[nodiscard]] static QList<M3uChannel> parse(const QString &text);
    // The same for UTF-8 bytes as they come off the network, without a UTF-16 copy of the whole playlist.
    [[nodiscard]] static QList<M3uChannel> parse(QByteArrayView utf8);

private:
    [[nodiscard]] static M3uChannel buildChannel(QByteArrayView entryLine, QByteArrayView urlLine);
};

}  // namespace velmora
