#include "data/update/update_state.h"

namespace velmora {

UpdateState UpdateState::copyWith(const UpdateStateChange &change) const
{
    UpdateState next = *this;
    if (change.available)
        next.available = change.available;
    if (change.progress)
        next.progress = change.progress;
    if (change.error)
        next.error = change.error;
    if (change.launched)
        next.launched = *change.launched;
    if (change.savedPath)
        next.savedPath = change.savedPath;
    if (change.clearProgress)
        next.progress.reset();
    if (change.clearError) {
        next.error.reset();
        next.savedPath.reset();
    }
    return next;
}

}  // namespace velmora
