#pragma once

// The keyboard of a page the router opens: the page stack would hand it to the bar's back button, where
// Enter leaves the page and the arrows do nothing. The page holds it itself until its first control (the
// first row or field, once shown) takes it, unless the user has gone to a control of their own by then.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace velmora {

class OpeningFocus : public QObject
{
    Q_OBJECT
public:
    // first returns the control to focus, or null while the page has none to show yet.
    OpeningFocus(QWidget *page, std::function<QWidget *()> first);

    // Content came after the page opened: its first control may be there now.
    void settle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void give();

    QWidget *m_page;
    std::function<QWidget *()> m_first;
    bool m_opened = false;
    bool m_done = false;
};

// The first widget inside within that Tab reaches, shown and enabled; null when there is none.
[[nodiscard]] QWidget *firstTabStop(QWidget *within);

}  // namespace velmora
