#pragma once

#include "data/line_up.h"
#include "data/live/m3u_channel.h"

#include <QByteArrayView>
#include <QHash>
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
    // Entries of one group share one group text.
    [[nodiscard]] static QList<M3uChannel> parse(QByteArrayView utf8);
    // The channels of an M3U source straight from the bytes, in compact form: the entry at position i
    // becomes "<provider id>:<i>", without catch-up, as channelsFromPlaylist makes them from parse().
    [[nodiscard]] static LineUp lineUp(QByteArrayView utf8, const QString &providerId);
    // How many entries parse would give, without making them: a cheap look before a big playlist is built.
    [[nodiscard]] static qsizetype countEntries(QByteArrayView utf8);

private:
    // groups: the group texts made so far, by their bytes, reused for every entry of the same group.
    [[nodiscard]] static M3uChannel buildChannel(QByteArrayView entryLine, QByteArrayView urlLine,
                                                 QHash<QByteArrayView, QString> &groups);
};

// Whether a playlist that arrives in pieces has begun an entry, each line read once: the check of an address
// before its whole playlist is fetched.
class M3uFirstEntry
{
public:
    // Reads the lines of start (the playlist so far, longer at each call) that were not read before; true
    // once one completes an entry as parse() takes them. complete: start is the whole playlist, so its
    // last line counts without a line feed.
    [[nodiscard]] bool foundIn(QByteArrayView start, bool complete = false);

private:
    qsizetype m_read = 0;      // where the next line starts
    qsizetype m_searched = 0;  // how far a line feed has been looked for
    bool m_entryPending = false;
};

}  // namespace velmora
