/*
 * Builds the dialog that asks for a preset name and the sheet that lists the layouts to load, each
 * run through a static coroutine that opens it, waits and returns the result or none. The sheet
 * tags each list row with a kind, and one handler turns an activated or clicked row back into a
 * layout from those tags. A chosen layout leaves as a signal carrying its ids, which closes the
 * surrounding bottom sheet with them as its result. Saving and reading presets stay with the
 * caller.
 */
#include "ui/screens/player/quad/quad_layout_sheets.h"

#include "ui/widgets/line_icons.h"
#include "ui/screens/player/sheet_list.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/widgets/plain_label.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// The kinds are stored under Qt::UserRole and start at 1, so the 0 that choose() uses for a
// missing row matches none of them.
enum RowKind { titleRow = 1, lastRow, presetRow, emptyRow };

}  // namespace

// Month and day only, so the same day in another year gives the same name. An invalid date has
// month and day 0 and gives "Quad 0/0".
QString defaultQuadPresetName(const QDate &today)
{
    return QStringLiteral("Quad %1/%2").arg(today.month()).arg(today.day());
}

QuadSaveDialog::QuadSaveDialog(const QString &defaultName, QWidget *parent)
    : QDialog(parent)
    , m_name(new QLineEdit(defaultName))
{
    setObjectName(QStringLiteral("quadSaveDialog"));
    setWindowTitle(QStringLiteral("Save quad layout"));
    setMinimumWidth(tokens::dialogWidth);
    auto *column = new QVBoxLayout(this);
    QLabel *title = plainLabel(QStringLiteral("Save quad layout"));
    setTextRole(title, TextRole::Title);
    column->addWidget(title);
    QLabel *label = plainLabel(QStringLiteral("Name"));
    column->addWidget(label);
    m_name->setObjectName(QStringLiteral("quadPresetName"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    label->setBuddy(m_name);
    column->addWidget(m_name);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    save->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_name, &QLineEdit::returnPressed, this, &QDialog::accept);
    column->addWidget(buttons);
    // With the suggested name selected and focused, typing replaces it at once and Return keeps
    // it.
    m_name->selectAll();
    m_name->setFocus();
}

QCoro::Task<std::optional<QString>> QuadSaveDialog::ask(QWidget *parent, QString defaultName)
{
    auto *dialog = new QuadSaveDialog(defaultName, parent);
    QString name;
    // The text is copied while the dialog is accepting, so nothing after the wait has to touch the
    // dialog. The captured reference points into this coroutine's frame, which stays alive while
    // it is suspended.
    connect(dialog, &QDialog::accepted, dialog, [dialog, &name] { name = dialog->m_name->text(); });
    const int code = co_await openAndWait(dialog);
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    // The text is returned as typed, neither trimmed nor checked: an empty field gives an empty
    // string, which differs from the none of a cancel.
    co_return name;
}

// hasLast alone decides whether the last-layout row appears; last may still be none, and then
// choosing that row does nothing. Rows are added as title, last layout, presets, and choose()
// relies on the presets following the order of m_presets.
QuadLoadSheet::QuadLoadSheet(bool hasLast, std::optional<QStringList> last, QList<QuadPreset> presets, QWidget *parent)
    : QWidget(parent)
    , m_last(std::move(last))
    , m_presets(std::move(presets))
    , m_list(new QListWidget)
{
    setObjectName(QStringLiteral("quadLoadSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(tokens::space3, tokens::space3, tokens::space3, tokens::space3);
    m_list->setObjectName(QStringLiteral("quadLoadList"));
    const QColor icon = AppColors::of(this).secondaryText;
    auto *title = new QListWidgetItem(playerIcon(LineGlyph::list, icon), QStringLiteral("Load quad layout"), m_list);
    title->setData(Qt::UserRole, titleRow);
    // Enabled without being selectable, so the title keeps its normal look but cannot become a
    // selected row.
    title->setFlags(Qt::ItemIsEnabled);
    if (hasLast) {
        auto *row = new QListWidgetItem(lineIcon(LineGlyph::timer, icon), QStringLiteral("Last layout"), m_list);
        row->setData(Qt::UserRole, lastRow);
    }
    for (const QuadPreset &preset : m_presets) {
        // Only filled slots count as streams: ids of "a", "", "b", "" show "2 streams" under the
        // name.
        const qsizetype streams = std::count_if(preset.ids.cbegin(), preset.ids.cend(), [](const QString &id) { return !id.isEmpty(); });
        auto *row = new QListWidgetItem(playerIcon(LineGlyph::grid, icon),
                                        preset.name + QStringLiteral("\n%1 streams").arg(streams), m_list);
        row->setData(Qt::UserRole, presetRow);
    }
    if (!hasLast && m_presets.isEmpty()) {
        auto *row = new QListWidgetItem(QStringLiteral("No saved layouts yet."), m_list);
        row->setData(Qt::UserRole, emptyRow);
        row->setFlags(Qt::ItemIsEnabled);
    }
    // Kept for open(), which derives the sheet's height from it.
    m_rowsHeight = spaceSheetRows(m_list);
    // The keyboard starts on the first row that loads something, not on the title.
    if (m_list->count() > 1 && m_list->item(1)->data(Qt::UserRole).toInt() != emptyRow)
        m_list->setCurrentRow(1);
    column->addWidget(m_list);
    // Activation serves the keyboard and the click serves the mouse; both hand over only the row
    // number.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
}

void QuadLoadSheet::choose(int row)
{
    // item() gives null for a row outside the list, which leaves kind at 0 and ends in the return
    // below.
    const QListWidgetItem *item = m_list->item(row);
    const int kind = item ? item->data(Qt::UserRole).toInt() : 0;
    if (kind == lastRow) {
        // A last layout that is not a list: nothing to load, and the sheet stays.
        if (m_last)
            Q_EMIT chosen(*m_last);
        return;
    }
    if (kind != presetRow)
        return;
    // The preset's index is the number of preset rows above it, so it holds with or without the
    // last-layout row. With title, last, A, B, row 3 has one preset row above it and gives index
    // 1, which is B; with title, A, B, row 2 gives 1 as well.
    int preset = 0;
    for (int i = 0; i < row; ++i)
        preset += m_list->item(i)->data(Qt::UserRole).toInt() == presetRow ? 1 : 0;
    if (preset < m_presets.size())
        Q_EMIT chosen(m_presets.at(preset).ids);
}

QStringList QuadLoadSheet::rowTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_list->count(); ++i)
        texts << m_list->item(i)->text();
    return texts;
}

QCoro::Task<std::optional<QStringList>> QuadLoadSheet::open(QWidget *anchor, bool hasLast, std::optional<QStringList> last,
                                                            QList<QuadPreset> presets)
{
    auto *content = new QuadLoadSheet(hasLast, std::move(last), std::move(presets));
    // The sheet takes the share of the window that its rows and padding need, kept between 0.25
    // and 0.8. In a window 1000 high, a need of 300 gives 0.3, 100 gives 0.25 and 900 gives 0.8.
    // The max() avoids dividing by a zero height.
    const double fraction = std::clamp(double(content->m_rowsHeight + 2 * tokens::space8 + tokens::space2)
                                           / std::max(1, anchor->window()->height()),
                                       0.25, 0.8);
    BottomSheet *sheet = BottomSheet::open(anchor, content, {.heightFraction = fraction, .maxHeightFraction = fraction});
    connect(content, &QuadLoadSheet::chosen, sheet, [sheet](const QStringList &ids) { sheet->close(ids); });
    const QVariant result = co_await sheet->result();
    // An invalid value means the sheet closed without a choice. A chosen layout with an empty id
    // list is still a valid value and is returned as an empty list.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toStringList();
}

}  // namespace velmora
