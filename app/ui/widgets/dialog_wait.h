#pragma once

// Opens a dialog that deletes itself on close and waits for its result code; one deleted unanswered (its
// window gone) answers QDialog::Rejected. What the caller needs of it is read in a slot on accepted or
// finished: those fire before the deferred delete, and never for a dialog deleted unanswered.

#include <QCoroTask>

class QDialog;

namespace velmora {

[[nodiscard]] QCoro::Task<int> openAndWait(QDialog *dialog);

}  // namespace velmora
