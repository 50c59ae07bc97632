#pragma once

// Answers the confirmation dialog that an action opened, wherever its window is.
//
//   Q_EMIT rail->tileHeld(0);
//   QVERIFY(answerConfirm(true));

#include "task_wait.h"
#include "ui/widgets/confirm_dialog.h"

#include <QApplication>
#include <QPushButton>

namespace velmora::test {

// The confirmation shown now, waiting a little for it; null when none comes.
inline ConfirmDialog *shownConfirm()
{
    ConfirmDialog *found = nullptr;
    waitUntil([&found] {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *d = qobject_cast<ConfirmDialog *>(w); d && d->isVisible())
                found = d;
        return found != nullptr;
    });
    return found;
}

// Presses its confirm button (or "Cancel"); false when no confirmation showed.
inline bool answerConfirm(bool confirm)
{
    ConfirmDialog *dialog = shownConfirm();
    if (!dialog)
        return false;
    (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
    return true;
}

}  // namespace velmora::test
