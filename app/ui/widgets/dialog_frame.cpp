/*
 * Sets up a dialog's column, padding and title, and separately the button row that the caller adds
 * at the end. The row comes back without a parent; adding it to the dialog's layout hands over its
 * ownership.
 */
#include "ui/widgets/dialog_frame.h"

#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

QVBoxLayout *frameDialog(QDialog *dialog, const QString &title, int minimumWidth)
{
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(minimumWidth);
    // Passing the dialog installs this as its layout, so the dialog must not have one already.
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(tokens::space6, tokens::space6, tokens::space6, tokens::space6);
    layout->setSpacing(tokens::space3);
    // An empty title leaves no blank heading line, though the window title is set either way.
    if (!title.isEmpty()) {
        QLabel *heading = plainLabel(title, dialog);
        heading->setObjectName(QStringLiteral("dialogTitle"));
        heading->setWordWrap(true);
        layout->addWidget(heading);
    }
    return layout;
}

QHBoxLayout *dialogButtons(QPushButton *cancel, QPushButton *confirm)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(confirm);
    cancel->setFlat(true);
    // In a dialog every push button is an auto-default that Enter would press.
    cancel->setAutoDefault(false);
    confirm->setAutoDefault(false);
    return row;
}

}  // namespace velmora
