#pragma once

// The awaiter moved to the platform layer, where the method channel shares it.
#include "platform/callback_awaiter.h"
