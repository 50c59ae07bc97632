#pragma once

// Answers the confirmation dialog that an action opened, wherever its window is.
//
//   Q_EMIT rail->tileHeld(0);
//   QVERIFY(answerConfirm(true));

#include "shown_dialog.h"
#include "ui/widgets/confirm_dialog.h"

#include <QPushButton>

namespace velmora::test {

// The confirmation shown now, waiting a little for it; null when none comes.
inline ConfirmDialog *shownConfirm()
{
    return shownDialog<ConfirmDialog>();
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
