#pragma once

// One PIN field's tries against a lock: a wrong entry says "Incorrect PIN" and clears the field; while the
// lock makes the next try wait, the field and its button are disabled and a countdown stands in the
// error line. Shared by the app lock and the profile PIN prompt.
//
//   m_tries = new PinTries(m_field, m_unlock, m_error, this);
//   m_tries->setLock(pins);
//   if (m_tries->submit()) ... the PIN was right ...

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QLabel;
class QLineEdit;
class QWidget;

namespace velmora {

class PinGate;

inline const QString kWrongPinText = QStringLiteral("Incorrect PIN");

class PinTries : public QObject
{
    Q_OBJECT
public:
    PinTries(QLineEdit *field, QWidget *button, QLabel *message, QObject *parent = nullptr);

    // Until a lock is set, submitting does nothing.
    void setLock(std::shared_ptr<PinGate> lock);
    [[nodiscard]] bool hasLock() const { return m_lock != nullptr; }
    // True when the field held the right PIN; otherwise the message says why.
    bool submit();
    [[nodiscard]] bool isWaiting() const;
    // Reads the wait again (the countdown does this every second).
    void refresh();

    // "Too many wrong PINs. Try again in 30 s."
    [[nodiscard]] static QString waitText(qint64 waitMs);

private:
    void showMessage(const QString &text);

    QPointer<QLineEdit> m_field;
    QPointer<QWidget> m_button;
    QPointer<QLabel> m_message;
    std::shared_ptr<PinGate> m_lock;
    QTimer m_countdown;
    bool m_waiting = false;
};

}  // namespace velmora
