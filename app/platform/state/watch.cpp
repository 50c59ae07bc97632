/*
 * Turns use of a destroyed container, which the QPointer reports as null, into a ProgrammingError.
 */
#include "platform/state/watch.h"

#include "platform/errors.h"

namespace velmora {

ProviderContainer &Watch::live() const
{
    if (!m_container)
        throw ProgrammingError(QStringLiteral("A widget used the provider container after it was destroyed"));
    return *m_container;
}

}  // namespace velmora
