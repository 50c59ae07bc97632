#include "ui/screens/palette/command_palette.h"

#include "platform/state/provider_container.h"
#include "ui/router/router.h"
#include "ui/screens/palette/palette_dialog.h"

#include <QApplication>
#include <QKeyEvent>

namespace velmora {

namespace {

bool isPaletteKey(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return key->key() == Qt::Key_K && (modifiers == Qt::ControlModifier || modifiers == Qt::MetaModifier);
}

}  // namespace

CommandPalette::CommandPalette(ProviderContainer &container, QWidget *shell)
    : QObject(shell)
    , m_container(container)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("commandPalette"));
    // Keys go to the focused widget first, and a text field keeps Ctrl+K for itself: only an application
    // filter sees the chord wherever the focus is.
    qApp->installEventFilter(this);
}

PaletteDialog *CommandPalette::dialog() const
{
    return m_dialog.data();
}

bool CommandPalette::isBelowShell(const QObject *receiver) const
{
    if (!m_shell || !receiver->isWidgetType() || !m_shell->isVisible())
        return false;
    const auto *widget = static_cast<const QWidget *>(receiver);
    if (widget == m_shell || m_shell->isAncestorOf(widget))
        return true;
    // With the focus nowhere the window takes the key; an open dialog of the pages counts as below too.
    return widget->window() == m_shell->window() && widget->window() != m_shell;
}

bool CommandPalette::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !isPaletteKey(static_cast<QKeyEvent *>(event)) || !isBelowShell(watched))
        return false;
    toggle();
    return true;
}

void CommandPalette::toggle()
{
    if (m_open || !m_shell)
        return;
    m_open = true;
    Router *router = Router::of(m_shell);
    QWidget *window = router ? router->navigatorContext() : m_shell->window();
    m_dialog = new PaletteDialog(m_container, window, router);
    connect(m_dialog, &PaletteDialog::closed, this, [this] { m_open = false; });
    connect(m_dialog, &QObject::destroyed, this, [this] { m_open = false; });
}

}  // namespace velmora
