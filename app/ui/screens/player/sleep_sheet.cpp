/*
 * Fills a list with the durations and hands it to closeSheetOnChoice, so a choice leaves as the
 * sheet's result and no timer is touched here.
 */
#include "ui/screens/player/sleep_sheet.h"

#include "data/player/player_control_rules.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_role.h"
#include "ui/screens/player/sheet_list.h"
#include "ui/widgets/plain_label.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace velmora {

SleepSheet::SleepSheet(bool running, QWidget *parent)
    : QWidget(parent)
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("sleepSheet"));
    m_list->setObjectName(QStringLiteral("sleepList"));
    QLabel *heading = plainLabel(QStringLiteral("Sleep timer"));
    setTextRole(heading, TextRole::Heading);
    // The row's data is the plain number, so 15 reads "In 15 minutes" and closes the sheet with
    // 15.
    for (const int minutes : kSleepMinutes) {
        auto *row = new QListWidgetItem(QStringLiteral("In %1 minutes").arg(minutes), m_list);
        row->setData(Qt::UserRole, minutes);
    }
    if (running) {
        auto *row = new QListWidgetItem(QStringLiteral("Cancel sleep timer"), m_list);
        row->setData(Qt::UserRole, 0);
        row->setForeground(activeTheme().scheme.error);
    }
    m_list->setCurrentRow(0);
    // Comes after the last row is added, the cancel row included, because the helper sizes the
    // rows of a filled list.
    spaceSheetRows(m_list);
    closeSheetOnChoice(m_list, this);
    auto *column = new QVBoxLayout(this);
    column->addWidget(heading);
    column->addWidget(m_list);
}

}  // namespace velmora
