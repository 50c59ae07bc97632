/*
 * Wraps the profiles screen for launch and swallows the back inputs, showing a hint in their
 * place. onPicked is handed to the screen and also called when the watched profile id changes, so
 * it may be called more than once for one pick. The event filter sits on the application and so
 * sees an event before the focused child does.
 */
#include "ui/shell/launch_picker.h"

#include "data/profiles/profiles_notifier.h"
#include "ui/screens/profiles/profiles_screen.h"

#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace velmora {

LaunchPicker::LaunchPicker(ProviderContainer &container, std::function<void()> onPicked, QWidget *parent)
    : QWidget(parent)
    , m_screen(new ProfilesScreen(container, false, onPicked, this))
    , m_backHint(new QLabel(QStringLiteral("Choose a profile to continue."), this))
{
    setObjectName(QStringLiteral("LaunchPicker"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, tokens::space6);
    layout->addWidget(m_screen, 1);
    m_backHint->setObjectName(QStringLiteral("pickerBackHint"));
    m_backHint->setAlignment(Qt::AlignCenter);
    setTextRole(m_backHint, TextRole::Secondary);
    m_backHint->hide();
    layout->addWidget(m_backHint);
    // Application-wide: the focused grid takes Alt+Left for itself, and the back button goes to the tile.
    qApp->installEventFilter(this);
    // A null previous means there was no earlier value, which does not count as a change; the same
    // id again does not either.
    m_currentId = container.listen(currentProfileIdProvider, [onPicked](const QString *previous, const QString &next) {
        if (previous && *previous != next && onPicked)
            onPicked();
    });
}

bool LaunchPicker::eventFilter(QObject *watched, QEvent *event)
{
    // Events of other widgets come through here too. isAncestorOf() is false for a widget in
    // another window, so a dialog opened over the picker keeps its Escape.
    const auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return QWidget::eventFilter(watched, event);
    bool back = false;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked out because some platforms set it on arrow keys:
        // Alt+Keypad+Left counts as Alt+Left, Ctrl+Alt+Left does not.
        back = key->key() == Qt::Key_Escape || key->key() == Qt::Key_Back
               || (key->key() == Qt::Key_Left && (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier);
    } else if (event->type() == QEvent::MouseButtonPress) {
        back = static_cast<QMouseEvent *>(event)->button() == Qt::BackButton;
    }
    if (!back)
        return QWidget::eventFilter(watched, event);
    m_backHint->show();
    // Stops the event here, so neither the grid nor a tile acts on it.
    return true;
}

TileGridView *LaunchPicker::grid() const
{
    return m_screen->grid();
}

TileListModel *LaunchPicker::tiles() const
{
    return m_screen->tiles();
}

}  // namespace velmora
