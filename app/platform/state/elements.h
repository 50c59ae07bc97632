#pragma once

// The typed elements (a synchronous value, an asynchronous value, and the two notifier kinds) and the
// notifier base classes that application code derives from.

#include "platform/state/async_element.h"
#include "platform/state/async_notifier.h"
#include "platform/state/notifier.h"
#include "platform/state/sync_element.h"
#include "platform/state/typed_element.h"
