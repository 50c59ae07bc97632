/*
 * Watches the application's key presses and turns a plain Enter or Return on the focused button
 * into a click. installButtonKeys puts one filter object under the application object, which owns
 * it; the object's name marks the filter as already installed.
 */
#include "ui/widgets/button_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace velmora {

namespace {

class ButtonKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter carries KeypadModifier, so that one is masked out; Ctrl+Enter or
        // Shift+Enter passes through untouched.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible())
            return false;
        // A dialog's auto-default buttons press themselves on Enter; pressing them here as well would
        // press them twice.
        if (const auto *push = qobject_cast<QPushButton *>(button); push && (push->autoDefault() || push->isDefault()))
            return false;
        // A held key clicks once: its repeats are swallowed as well, without another click.
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
};

}  // namespace

void installButtonKeys()
{
    const QString name = QStringLiteral("velmoraButtonKeys");
    auto *app = QCoreApplication::instance();
    if (!app || app->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new ButtonKeys(app);
    filter->setObjectName(name);
    app->installEventFilter(filter);
}

}  // namespace velmora
