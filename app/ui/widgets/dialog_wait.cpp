#include "ui/widgets/dialog_wait.h"

#include "platform/callback_awaiter.h"
#include "ui/widgets/dialog_scrim.h"

#include <QDialog>

namespace velmora {

QCoro::Task<int> openAndWait(QDialog *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    CallbackAwaiter<int> answered([dialog](std::function<void(int)> done) {
        QObject::connect(dialog, &QDialog::finished, dialog, [done](int code) { done(code); }, Qt::SingleShotConnection);
    });
    openDimmed(dialog);
    co_return co_await answered;
}

}  // namespace velmora
