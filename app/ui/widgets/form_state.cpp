/*
 * Ties a form's controls and error lines to the asynchronous work it starts. run clears the old
 * error, marks the form busy and hands the work to drive, which awaits it, turns an exception into
 * words and then either shows them or calls onSuccess. The widgets are held by guarded pointers,
 * so they may be destroyed before the form state is.
 */
#include "ui/widgets/form_state.h"

#include "platform/failure_text.h"
#include "platform/net/redact.h"
#include "ui/theme/text_role.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/plain_label.h"

#include <QLabel>

namespace velmora {

FormState::FormState(QLabel *errorLine, QList<QWidget *> controls, QObject *parent)
    : QObject(parent)
    , m_errorLine(errorLine)
{
    for (QWidget *control : controls)
        m_controls << control;
    if (m_errorLine)
        makePlain(m_errorLine);
}

QLabel *FormState::makeErrorLine(QWidget *parent)
{
    QLabel *line = plainLabel({}, parent);
    line->setObjectName(QStringLiteral("formError"));
    // The role styles it too, so a form may name its line for itself.
    setTextRole(line, TextRole::Error);
    line->setWordWrap(true);
    line->hide();
    return line;
}

void FormState::addErrorLine(QLabel *line)
{
    makePlain(line);
    line->setText(m_errorLine ? m_errorLine->text() : QString());
    // isHidden tells whether the line itself was hidden, so an error still counts while the page
    // around it is not on screen.
    line->setVisible(m_errorLine && !m_errorLine->isHidden());
    m_moreLines << line;
}

void FormState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    for (const QPointer<QWidget> &control : m_controls) {
        if (auto *button = qobject_cast<BusyButton *>(control))
            button->setBusy(busy);
        else if (control)
            control->setEnabled(!busy);
    }
    Q_EMIT busyChanged(busy);
}

void FormState::showError(const QString &message)
{
    // The first line is the one error() reads back; without it the further lines are not updated
    // either.
    if (!m_errorLine)
        return;
    const QString shown = redact(message);
    m_errorLine->setText(shown);
    m_errorLine->setVisible(!message.isEmpty());
    for (const QPointer<QLabel> &line : std::as_const(m_moreLines)) {
        if (line) {
            line->setText(shown);
            line->setVisible(!message.isEmpty());
        }
    }
}

void FormState::clearError()
{
    showError({});
}

QString FormState::error() const
{
    return m_errorLine && !m_errorLine->isHidden() ? m_errorLine->text() : QString();
}

void FormState::run(QCoro::Task<> work, std::function<void()> onSuccess)
{
    clearError();
    // Counted before drive is called, because a QCoro task starts at once and may finish inside
    // that call. With two runs going, the first to end takes the count from 2 to 1 and the form
    // stays busy.
    ++m_running;
    setBusy(true);
    auto driver = drive(std::move(work), std::move(onSuccess));
    Q_UNUSED(driver);  // runs on by itself and checks that the form lives after its await
}

void FormState::setFailureSubject(FailureSubject subject)
{
    // Fills the same member as setFailureWords, so the later of the two calls decides the wording.
    m_words = [subject = std::move(subject)](const std::exception_ptr &error) { return failureWords(error, subject); };
}

QCoro::Task<> FormState::drive(QCoro::Task<> work, std::function<void()> onSuccess)
{
    const QPointer<FormState> self(this);
    // Taken now: the form may be gone when the work ends.
    const FailureWords words = m_words;
    QString failure;
    bool failed = false;
    try {
        co_await std::move(work);
    } catch (...) {
        failed = true;
        // The words are made inside the handler, as current_exception() has nothing to return once
        // it is left.
        failure = words ? words(std::current_exception()) : failureWords(std::current_exception());
    }
    // No member may be touched between the await and this check.
    if (!self)
        co_return;
    if (--m_running == 0)
        setBusy(false);
    if (failed)
        showError(failure);
    else if (onSuccess)
        onSuccess();
}

}  // namespace velmora
