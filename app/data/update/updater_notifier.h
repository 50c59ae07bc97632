#pragma once

// Checks the account server for a newer build, downloads its installer into the cache folder with a
// progress figure and shows the file in its folder through the desktop; it never opens or runs it.
//
//   m_watch(updaterProvider, [this](const UpdateState &state) { ... });
//   m_watch.runQuietly(m_watch.notifier(updaterProvider)->downloadAndInstall());

#include "data/update/update_state.h"
#include "platform/net/http_client.h"
#include "platform/state/state.h"

#include <QCoroTask>

namespace velmora {

class UpdaterNotifier : public Notifier<UpdateState>
{
public:
    UpdaterNotifier();

    // Schedules a check for right after the current step and returns the initial state.
    UpdateState build(Ref ref);
    // Never fails: every failure leaves the state as it was. Ends when the container goes.
    [[nodiscard]] QCoro::Task<> check();
    // Never fails: a failure lands in the state's error. Ignored unless an update is available and no
    // download runs. Ends when the container goes.
    [[nodiscard]] QCoro::Task<> downloadAndInstall();
    // Back to the initial state (a running download goes on and reports into it).
    void dismiss();

private:
    HttpClient m_http;
    CancelToken m_unmounted;   // fired when the element goes: its requests would hold the notifier to the end
    bool m_downloading = false;   // its own flag: dismiss or a check may clear the progress figure
};

extern const NotifierProvider<UpdaterNotifier> updaterProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, UpdateState);
VELMORA_DECLARE_ELEMENTS(NOTIFIER, UpdaterNotifier);

}  // namespace velmora
