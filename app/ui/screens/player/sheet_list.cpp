/*
 * Helpers for lists inside a bottom sheet: one closes the sheet with the chosen row's user data,
 * the other sizes the rows and returns their total height.
 */
#include "ui/screens/player/sheet_list.h"

#include "ui/theme/theme_tokens.h"
#include "ui/widgets/bottom_sheet.h"

#include <QListWidget>

namespace velmora {

void closeSheetOnChoice(QListWidget *list, QWidget *content)
{
    QObject::connect(list, &QListWidget::itemActivated, content, [content](QListWidgetItem *row) {
        if (BottomSheet *sheet = BottomSheet::of(content))
            sheet->close(row->data(Qt::UserRole));
    });
    // Forwards a click to itemActivated, so pointer and keyboard share the handler above.
    QObject::connect(list, &QListWidget::itemClicked, list, &QListWidget::itemActivated);
}

int spaceSheetRows(QListWidget *list)
{
    const int oneLine = tokens::space8 + tokens::space2;
    const int lineStep = list->fontMetrics().lineSpacing();
    int total = 0;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        // A text with one line break gets oneLine plus one lineStep.
        const int height = oneLine + int(item->text().count(QLatin1Char('\n'))) * lineStep;
        item->setSizeHint(QSize(0, height));
        total += height;
    }
    return total;
}

}  // namespace velmora
