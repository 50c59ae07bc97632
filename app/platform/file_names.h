#pragma once

// File names made from outside text (a server's URL, a catalogue's container name), so nothing from
// outside decides more of a file name than a short plain extension.

#include <QString>
#include <QUrl>

namespace velmora {

// extension with every character outside A-Z, a-z and 0-9 dropped; fallback when nothing is left or more
// than 8 characters are (a cut-off extension would name another kind of file).
[[nodiscard]] QString safeExtension(const QString &extension, const QString &fallback);
// The last suffix of url's path ("/a/setup.tar.gz" gives "gz"), made safe as above; fallback when the
// last path segment has no suffix.
[[nodiscard]] QString safeExtension(const QUrl &url, const QString &fallback);

}  // namespace velmora
