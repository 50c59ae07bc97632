#pragma once

// Where a recording's file goes. The name is built only from the id and a filtered title, so no title
// can lead it out of the recordings folder.

#include <QString>

namespace velmora {

// The longest safe title kept in a file name, so every file system takes the name.
inline constexpr qsizetype kMaxSafeTitleLength = 120;

// The title with everything but A-Z, a-z, 0-9, "-", "_", "." and the blank removed, trimmed, each run of
// blanks made one "_", cut to kMaxSafeTitleLength.
[[nodiscard]] QString safeRecordingTitle(const QString &title);

// "<folder>/<id>_<safe title>.ts".
[[nodiscard]] QString recordingFilePath(const QString &folder, const QString &id, const QString &title);

// "<epoch ms>_<hash of the channel id in lower-case hex>".
[[nodiscard]] QString recordingId(qint64 epochMs, const QString &channelId);

}  // namespace velmora
