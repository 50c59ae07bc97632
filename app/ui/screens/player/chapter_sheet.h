#pragma once

// The content of the chapter sheet: one row per chapter with its title and start, the chapter playing
// when the sheet opened marked. A tap closes its sheet with that chapter's start in milliseconds.

#include "data/player/player_outside_areas.h"

#include <QWidget>

class QListWidget;

namespace velmora {

class ChapterSheet : public QWidget
{
    Q_OBJECT
public:
    ChapterSheet(const QList<Chapter> &chapters, qint64 positionMs, QWidget *parent = nullptr);

    [[nodiscard]] QListWidget *list() const { return m_list; }

private:
    QListWidget *m_list;
};

}  // namespace velmora
