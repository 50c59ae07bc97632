#pragma once

// The busy and error state of a form: while busy its controls are disabled, and a BusyButton among them
// shows the spinner in place of its label; one error line under it, in the theme's error colour, shows the
// last failure as plain text.
//
//   m_form = new FormState(errorLine, {m_save, m_cancel}, this);
//   m_form->run(save(), [](){ ... on success ... });

#include "platform/failure_text.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace velmora {

class FormState : public QObject
{
    Q_OBJECT
public:
    FormState(QLabel *errorLine, QList<QWidget *> controls, QObject *parent = nullptr);

    // The label a form puts under its fields for FormState to drive (hidden until an error shows).
    [[nodiscard]] static QLabel *makeErrorLine(QWidget *parent = nullptr);
    // Another line that shows the same error, for a form whose pages each show it under their own fields.
    void addErrorLine(QLabel *line);

    void setBusy(bool busy);
    [[nodiscard]] bool isBusy() const { return m_busy; }
    void showError(const QString &message);
    void clearError();
    [[nodiscard]] QString error() const;

    using FailureWords = std::function<QString(const std::exception_ptr &)>;

    // What the form fetches, so that its failure is said in those words ("this playlist").
    void setFailureSubject(FailureSubject subject);
    // How the form says a failure, in place of failureWords.
    void setFailureWords(FailureWords words) { m_words = std::move(words); }

    // Clears the error, runs work while busy and shows its failure; onSuccess runs when it succeeded and
    // the form still exists. The form stays busy until every run has ended.
    void run(QCoro::Task<> work, std::function<void()> onSuccess = {});

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    QCoro::Task<> drive(QCoro::Task<> work, std::function<void()> onSuccess);

    QPointer<QLabel> m_errorLine;
    QList<QPointer<QLabel>> m_moreLines;
    QList<QPointer<QWidget>> m_controls;
    FailureWords m_words;
    bool m_busy = false;
    int m_running = 0;
};

}  // namespace velmora
