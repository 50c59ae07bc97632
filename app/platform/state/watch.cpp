#include "platform/state/watch.h"

#include "platform/errors.h"

namespace velmora {

ProviderContainer &Watch::live() const
{
    if (!m_container)
        throw ProgrammingError(QStringLiteral("A widget used its provider container after the container was destroyed"));
    return *m_container;
}

}  // namespace velmora
