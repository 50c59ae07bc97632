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
    QObject::connect(list, &QListWidget::itemClicked, list, &QListWidget::itemActivated);
}

void spaceSheetRows(QListWidget *list)
{
    const int height = tokens::space8 + tokens::space2;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSizeHint(QSize(0, height));
}

}  // namespace velmora
