#pragma once

// The application lock: shown as the whole window while an app PIN is set and not yet entered, or after
// "Lock now".

#include "platform/state/watch.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class PinTries;
class StateView;

class PinScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PinScreen(ProviderContainer &container, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] PinTries *tries() const { return m_tries; }
    void submit();

private:
    Watch m_watch;
    QLineEdit *m_field;
    QLabel *m_error;
    QPushButton *m_unlock;
    PinTries *m_tries = nullptr;
    StateView *m_state = nullptr;
};

}  // namespace velmora
