#pragma once

// The functions the host program calls. They expect a QApplication to exist and LC_NUMERIC to be "C",
// open the main window and run the event loop until the application quits.

#if defined(VELMORA_APP_BUILDING)
#define VELMORA_APP_EXPORT __attribute__((visibility("default")))
#else
#define VELMORA_APP_EXPORT
#endif

class QWidget;

// What a host adds: the main window's first size, and a call once the library's view is in the window and
// before it is shown (the host hangs its own services on the window there).
struct VelmoraHostHooks
{
    int width;
    int height;
    void (*windowReady)(QWidget *window, void *context);
    void *context;
};

extern "C" VELMORA_APP_EXPORT int velmora_app_run();
extern "C" VELMORA_APP_EXPORT int velmora_app_run_hosted(const VelmoraHostHooks *hooks);
