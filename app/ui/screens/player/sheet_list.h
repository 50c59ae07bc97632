#pragma once

// A sheet's list of choices: activating a row (click, Enter) closes the sheet that shows content with the
// row's Qt::UserRole value.

class QListWidget;
class QWidget;

namespace velmora {

void closeSheetOnChoice(QListWidget *list, QWidget *content);
// Rows tall enough to tap and to read from a sofa, each with room for all its lines, once the list is
// filled; gives the rows' total height.
int spaceSheetRows(QListWidget *list);

}  // namespace velmora
