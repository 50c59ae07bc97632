#pragma once

// Opens a dialog that deletes itself on close and waits for its result code. What the caller needs of
// it is read in a slot on accepted or finished: those fire before the deferred delete.

#include <QCoroTask>

class QDialog;

namespace velmora {

[[nodiscard]] QCoro::Task<int> openAndWait(QDialog *dialog);

}  // namespace velmora
