/*
 * Fills the record from two macros fixed when the code is compiled.
 */
#include "platform/package_info.h"

namespace velmora {

PackageInfo PackageInfo::current()
{
    return {QStringLiteral(VELMORA_VERSION), QStringLiteral(VELMORA_BUILD_NUMBER)};
}

}  // namespace velmora
