/*
 * Covers the parent's window with a child widget while a dialog is open. The scrim filters the
 * window's events to follow its size, and is removed when the dialog finishes or is destroyed; as
 * a child of the window it also goes when the window does.
 */
#include "ui/widgets/dialog_scrim.h"

#include <QDialog>
#include <QEvent>

namespace velmora {

namespace {

class DialogScrim : public QWidget
{
public:
    explicit DialogScrim(QWidget *window)
        : QWidget(window)
    {
        setObjectName(QStringLiteral("dialogScrim"));
        setAttribute(Qt::WA_StyledBackground);
        setFocusPolicy(Qt::NoFocus);
        window->installEventFilter(this);
        setGeometry(window->rect());
        // A child added to a window already on screen stays hidden until it is shown.
        show();
        raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
};

}  // namespace

void dimBehind(QDialog *dialog)
{
    QWidget *parent = dialog->parentWidget();
    if (!parent)
        return;
    auto *scrim = new DialogScrim(parent->window());
    // Hidden at once: a dialog that opens the next one would otherwise be dimmed twice until the event loop
    // turns.
    QObject::connect(dialog, &QDialog::finished, scrim, [scrim] {
        scrim->hide();
        scrim->deleteLater();
    });
    // Covers a dialog deleted without finishing; after a normal close a second deleteLater does no
    // harm.
    QObject::connect(dialog, &QObject::destroyed, scrim, &QObject::deleteLater);
}

void openDimmed(QDialog *dialog)
{
    dimBehind(dialog);
    dialog->open();
}

}  // namespace velmora
