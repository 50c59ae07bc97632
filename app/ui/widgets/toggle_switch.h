#pragma once

// An on/off switch: a track with a knob, in the accent colour when on. Space, Enter and a click flip it;
// it is a checkable button, so toggled() reports the change.

#include <QAbstractButton>

namespace velmora {

class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace velmora
