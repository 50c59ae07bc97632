/*
 * Runs the entry cycle of one PIN field: submit() passes the text to the lock, and refresh() turns
 * the lock's remaining wait into widget state. The lock owns the wait; this class reads it again
 * on each timer tick and keeps just the last seen state in m_waiting. The widgets are held by
 * QPointer, so each use checks that they still exist.
 */
#include "ui/screens/profiles/pin_tries.h"

#include "data/profiles/pin_controller.h"

#include <QLabel>
#include <QLineEdit>

namespace velmora {

PinTries::PinTries(QLineEdit *field, QWidget *button, QLabel *message, QObject *parent)
    : QObject(parent)
    , m_field(field)
    , m_button(button)
    , m_message(message)
{
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &PinTries::refresh);
}

// Refreshes at once, so a wait already running in the lock disables the field before the first
// try.
void PinTries::setLock(std::shared_ptr<PinGate> lock)
{
    m_lock = std::move(lock);
    refresh();
}

bool PinTries::isWaiting() const
{
    return m_lock && m_lock->waitMs() > 0;
}

QString PinTries::waitText(qint64 waitMs)
{
    // Rounds up, so the last millisecond still reads "1 s" and not "0 s": 61500 ms gives 62, shown
    // as "1 min 2 s".
    const qint64 seconds = (waitMs + 999) / 1000;
    const QString left = seconds < 60 ? QStringLiteral("%1 s").arg(seconds)
                                      : QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("Too many wrong PINs. Try again in ") + left + u'.';
}

void PinTries::refresh()
{
    const qint64 wait = m_lock ? m_lock->waitMs() : 0;
    const bool waiting = wait > 0;
    if (m_field)
        m_field->setEnabled(!waiting);
    if (m_button)
        m_button->setEnabled(!waiting);
    if (waiting) {
        showMessage(waitText(wait));
        if (!m_countdown.isActive())
            m_countdown.start();
    } else {
        m_countdown.stop();
        // m_waiting still holds the previous state here. Clearing the message only when a wait has
        // just ended lets "Incorrect PIN" survive the refresh() that follows a wrong entry without
        // a wait.
        if (m_waiting) {
            showMessage({});
            if (m_field)
                m_field->setFocus();
        }
    }
    m_waiting = waiting;
}

bool PinTries::submit()
{
    if (!m_lock || !m_field)
        return false;
    const PinCheck result = m_lock->check(m_field->text());
    if (result == PinCheck::Right)
        return true;
    m_field->clear();
    // Set before refresh(), so that a wait started by this entry replaces it with the countdown.
    showMessage(kWrongPinText);
    refresh();
    if (!m_waiting)
        m_field->setFocus();
    return false;
}

void PinTries::showMessage(const QString &text)
{
    if (!m_message)
        return;
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

}  // namespace velmora
