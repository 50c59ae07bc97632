#include "ui/widgets/dialog_wait.h"

#include "platform/callback_awaiter.h"
#include "ui/widgets/dialog_scrim.h"

#include <QDialog>

#include <memory>
#include <utility>

namespace velmora {

QCoro::Task<int> openAndWait(QDialog *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    CallbackAwaiter<int> answered([dialog](std::function<void(int)> done) {
        // Answered once: by its result, or as rejected when it goes unanswered with its window, so that
        // whoever awaits it is never left suspended.
        auto pending = std::make_shared<std::function<void(int)>>(std::move(done));
        const auto answer = [pending](int code) {
            if (const std::function<void(int)> call = std::exchange(*pending, nullptr))
                call(code);
        };
        QObject::connect(dialog, &QDialog::finished, dialog, answer, Qt::SingleShotConnection);
        QObject::connect(dialog, &QObject::destroyed, dialog, [answer] { answer(QDialog::Rejected); });
    });
    openDimmed(dialog);
    co_return co_await answered;
}

}  // namespace velmora
