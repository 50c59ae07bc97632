#pragma once

// A media server's reply to a library request that is of another form than the JSON asked for: an XML
// document (what Plex sends without its Accept header), a web page, plain text, or JSON without the list.
// The user reads kNotALibraryList; the log gets what came.

#include <QByteArray>
#include <QString>

namespace velmora {

inline const QString kNotALibraryList = QStringLiteral("The server answered with something other than a library list");

// Logs detail (redacted) under what ("Plex /library/sections") and throws the permanent failure of
// kNotALibraryList.
[[noreturn]] void failNotALibraryList(const QString &what, const QString &detail);

// Throws failNotALibraryList unless the body's first byte past blanks and a byte-order mark opens a JSON
// object. An empty body passes: it is no other form, and the reader says what is wrong with it.
void requireJsonObjectReply(const QByteArray &body, const QString &what);

}  // namespace velmora
