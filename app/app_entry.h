#pragma once

// The one function the host program calls. It expects a QApplication to exist and LC_NUMERIC to be "C",
// opens the main window and runs the event loop until the application quits.

#if defined(VELMORA_APP_BUILDING)
#define VELMORA_APP_EXPORT __attribute__((visibility("default")))
#else
#define VELMORA_APP_EXPORT
#endif

extern "C" VELMORA_APP_EXPORT int velmora_app_run();
