#include "ui/screens/player/sheet_list.h"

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

}  // namespace velmora
