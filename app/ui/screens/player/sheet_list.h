#pragma once

// A sheet's list of choices: activating a row (click, Enter) closes the sheet that shows content with the
// row's Qt::UserRole value.

class QListWidget;
class QWidget;

namespace velmora {

void closeSheetOnChoice(QListWidget *list, QWidget *content);
// Rows tall enough to tap and to read from a sofa, once the list is filled.
void spaceSheetRows(QListWidget *list);

}  // namespace velmora
