#pragma once

// The content of the sleep sheet: a heading, one row per duration ("In 15 minutes" ...) and, while a timer
// runs, "Cancel sleep timer". A row closes its sheet with its minutes, the cancel row with 0.

#include <QWidget>

class QListWidget;

namespace velmora {

class SleepSheet : public QWidget
{
    Q_OBJECT
public:
    explicit SleepSheet(bool running, QWidget *parent = nullptr);

    [[nodiscard]] QListWidget *list() const { return m_list; }

private:
    QListWidget *m_list;
};

}  // namespace velmora
