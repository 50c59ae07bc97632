#pragma once

// Dims the window a modal dialog opens over until the dialog closes, so the page behind reads as out of
// reach instead of cut in half by the dialog's edge.

class QDialog;

namespace velmora {

// Covers the window of dialog's parent; does nothing for a dialog without a parent.
void dimBehind(QDialog *dialog);
// Opens dialog window-modal over its dimmed window: the one way every dialog of the app is shown.
void openDimmed(QDialog *dialog);

}  // namespace velmora
