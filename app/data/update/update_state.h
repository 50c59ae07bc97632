#pragma once

// The update on offer and its download, as the hub's banner shows them.

#include "data/update/update_manifest.h"

#include <optional>

namespace velmora {

struct UpdateStateChange
{
    std::optional<UpdateManifest> available{};
    std::optional<double> progress{};
    std::optional<QString> error{};
    std::optional<bool> launched{};
    std::optional<QString> savedPath{};
    bool clearProgress = false;   // wins over progress
    bool clearError = false;      // wins over error and saved path
};

struct UpdateState
{
    std::optional<UpdateManifest> available;
    std::optional<double> progress;   // 0..1 while a download runs
    std::optional<QString> error;     // the last download failure
    bool launched = false;            // the installer was shown
    std::optional<QString> savedPath;  // the download, when the desktop could not show it

    [[nodiscard]] UpdateState copyWith(const UpdateStateChange &change) const;

    bool operator==(const UpdateState &) const = default;
};

}  // namespace velmora
