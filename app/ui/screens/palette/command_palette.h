#pragma once

// The command palette around every routed page: Ctrl+K or Meta+K (without other modifiers, repeats
// included), pressed anywhere in the routed shell, opens one palette dialog over the pages; pressed again
// while it is open it does nothing. The shell's pages are shown unchanged.

#include <QObject>
#include <QPointer>

class QWidget;

namespace velmora {

class PaletteDialog;
class ProviderContainer;

class CommandPalette : public QObject
{
    Q_OBJECT
public:
    // shell is the routed pages' stack (with its router attached); the palette lives as long as it does.
    CommandPalette(ProviderContainer &container, QWidget *shell);

    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] PaletteDialog *dialog() const;
    // Opens the dialog unless it is open already.
    void toggle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] bool isBelowShell(const QObject *receiver) const;

    ProviderContainer &m_container;
    QPointer<QWidget> m_shell;
    QPointer<PaletteDialog> m_dialog;
    bool m_open = false;
};

}  // namespace velmora
