#pragma once

#include <QString>

namespace velmora {

// Version and build number as set by the build.
struct PackageInfo
{
    QString version;
    QString buildNumber;

    [[nodiscard]] static PackageInfo current();
};

}  // namespace velmora
