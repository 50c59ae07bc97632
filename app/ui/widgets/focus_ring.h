#pragma once

// Makes any tile usable with the keyboard and a remote: Enter, Return, Space or a click anywhere on it
// call onTap; when focused it draws the accent ring with a soft glow and scrolls itself to the centre of
// every enclosing scroll area.

#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace velmora {

class FocusRing : public QWidget
{
    Q_OBJECT
public:
    FocusRing(QWidget *child, std::function<void()> onTap, int borderRadius = 12, bool autofocus = false,
              QWidget *parent = nullptr);

    [[nodiscard]] bool isRingFocused() const { return m_focused; }
    [[nodiscard]] QWidget *child() const { return m_child; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setFocusedState(bool focused);
    void centreInScrollAreas();

    QWidget *m_child;
    std::function<void()> m_onTap;
    int m_radius;
    bool m_autofocus;
    bool m_focused = false;
    qreal m_emphasis = 0.0;  // 0 = plain, 1 = focused; animated over 140 ms
    QVariantAnimation m_animation;
};

}  // namespace velmora
