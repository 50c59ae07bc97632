#pragma once

// The one spinner: a turning arc in the accent colour, for short waits; and a push button that shows it
// in place of its label while its action runs.

#include <QPushButton>
#include <QWidget>

class QTimer;

namespace velmora {

class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(int diameter, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    int m_angle = 0;
    QTimer *m_timer;
};

class BusyButton : public QPushButton
{
    Q_OBJECT
public:
    explicit BusyButton(const QString &label, QWidget *parent = nullptr);

    // Busy: disabled, the spinner instead of the label.
    void setBusy(bool busy);
    [[nodiscard]] bool isBusy() const { return m_busy; }

private:
    QString m_label;
    Spinner *m_spinner;
    bool m_busy = false;
};

}  // namespace velmora
