#pragma once

// Dims the window a modal dialog opens over until the dialog closes, so the page behind reads as out of
// reach instead of cut in half by the dialog's edge.

class QDialog;

namespace velmora {

// Covers the window of dialog's parent; does nothing for a dialog without a parent.
void dimBehind(QDialog *dialog);

}  // namespace velmora
