#pragma once

#include "platform/errors.h"

namespace velmora {

// Every account of a stream's pool already carries as many streams as it allows. The one failure of
// the coordinated path that stops playback; callers show it with a way to manage the providers and do
// not retry.
class ConnectionCapacityException : public Exception
{
public:
    using Exception::Exception;
};

}  // namespace velmora
