#pragma once

// A confirmation: a title, a message, "Cancel" and a filled confirm button. Escape cancels; Enter presses
// nothing unless the caller asks for it (a stray Enter from a remote must not delete anything).
//
//   ConfirmOptions question{.title = "Sign out?", .confirmLabel = "Sign out"};   // named: GCC 12 destroys an
//   if (!co_await ConfirmDialog::ask(this, std::move(question))) co_return;      // aggregate temporary twice
//   if (!self) co_return;

#include <QCoroTask>
#include <QDialog>
#include <QString>

class QPushButton;

namespace velmora {

struct ConfirmOptions
{
    QString title{};
    QString message{};   // shown as plain text
    QString confirmLabel = QStringLiteral("OK");
    QString cancelLabel = QStringLiteral("Cancel");
    bool destructive = false;    // the confirm button takes the theme's error colour
    bool enterConfirms = false;
};

class ConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ConfirmDialog(const ConfirmOptions &options, QWidget *parent = nullptr);
    ~ConfirmDialog() override;

    // Opens a window-modal dialog over parent's window; true when confirmed. The dialog deletes itself.
    [[nodiscard]] static QCoro::Task<bool> ask(QWidget *parent, ConfirmOptions options);

    [[nodiscard]] QPushButton *confirmButton() const { return m_confirm; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_cancel; }

private:
    QPushButton *m_confirm;
    QPushButton *m_cancel;
    bool m_done = false;
};

}  // namespace velmora
