#pragma once

// The image caches' name for a URL: the URL with its credentials removed (secret query values, user
// info, Xtream path segments), so no secret is ever written as a file name. Two URLs that differ only in
// a token name the same image.

#include <QString>
#include <QUrl>

namespace velmora {

[[nodiscard]] QString imageCacheKey(const QUrl &url);
// The disk cache's file name for a key: a hash, so nothing of the URL is readable from the folder.
[[nodiscard]] QString imageCacheFileName(const QString &key);

}  // namespace velmora
