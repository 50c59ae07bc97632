#pragma once

// The dialog of a kind that an action opened, wherever its window is.
//
//   screen->edit(profile);
//   auto *editor = shownDialog<ProfileEditDialog>();
//   QVERIFY(editor);

#include "task_wait.h"

#include <QApplication>
#include <QWidget>

namespace velmora::test {

// The one shown now, the last made when several are, waiting a little for it; null when none comes.
template<typename D>
D *shownDialog()
{
    D *found = nullptr;
    waitUntil([&found] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<D *>(w); d && d->isVisible())
                found = d;
        return found != nullptr;
    });
    return found;
}

}  // namespace velmora::test
