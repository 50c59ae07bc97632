#pragma once

// Snack bars over the whole window, surviving page changes: a plain one shows for 4 s unless told otherwise
// (a quick "Code copied" for 1 s); one with an action (the capacity snack bar's "Manage") stays until it is
// dismissed, used or replaced.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class QLabel;
class QPushButton;

namespace velmora {

class SnackBarHost : public QWidget
{
    Q_OBJECT
public:
    // Lives as a child of the top-level window and follows its size.
    explicit SnackBarHost(QWidget *window);

    // The host of the window that w is in, or nullptr.
    static SnackBarHost *of(const QWidget *w);

    static constexpr std::chrono::milliseconds kPlainDuration{4000};

    void show(const QString &message, std::chrono::milliseconds duration = kPlainDuration);
    void showWithAction(const QString &message, const QString &actionLabel, std::function<void()> action);
    void dismiss();

    [[nodiscard]] QString message() const;
    [[nodiscard]] QString actionLabel() const;
    [[nodiscard]] bool isShowing() const;
    // How long the snack bar shown stays; zero for one that stays until dismissed.
    [[nodiscard]] std::chrono::milliseconds duration() const { return m_duration; }
    // Presses the action, as a click does.
    void triggerAction();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void present(const QString &message, const QString &actionLabel, std::function<void()> action, int timeoutMs);
    void place();

    QString m_message;
    QLabel *m_text;
    QPushButton *m_action;
    QPushButton *m_close;
    QTimer m_timer;
    std::function<void()> m_onAction;
    std::chrono::milliseconds m_duration{0};
};

// Shows a plain snack bar in w's window; does nothing when the window has no host.
void showSnackBar(const QWidget *w, const QString &message,
                  std::chrono::milliseconds duration = SnackBarHost::kPlainDuration);

}  // namespace velmora
