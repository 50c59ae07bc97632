#include "data/sources/source_failure.h"

namespace velmora {

FailureSubject sourceFailure(const IptvProviderPtr &source, const QString &item)
{
    return {.item = item, .server = source ? source->name.trimmed() : QString()};
}

}  // namespace velmora
