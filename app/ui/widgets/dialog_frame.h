#pragma once

// The frame every small dialog shares: its padding, its title line as plain text, and the button row that
// ends it ("Cancel" as a text button, then the confirm button). Enter presses neither by itself.

class QDialog;
class QHBoxLayout;
class QPushButton;
class QString;
class QVBoxLayout;

namespace velmora {

// Lays the dialog out as a column and puts the title in it when there is one; returns the column.
QVBoxLayout *frameDialog(QDialog *dialog, const QString &title, int minimumWidth);
// "Cancel" (flat) and the confirm button at the end of a row.
QHBoxLayout *dialogButtons(QPushButton *cancel, QPushButton *confirm);

}  // namespace velmora
