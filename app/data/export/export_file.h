#pragma once

// Where an export is written: the Downloads folder, else the documents folder.

#include "platform/folders.h"

#include <QString>

#include <optional>

namespace velmora {

// Writes text as UTF-8 to "<folder>/<fileName>", replacing a file of that name, all at once or not at all.
// The full path, or none when there is no folder or the write fails.
[[nodiscard]] std::optional<QString> writeExportFile(const Folders &folders, const QString &fileName, const QString &text);

}  // namespace velmora
