/*
 * Fills a list once from the chapters and the position given at construction; the mark does not
 * follow playback afterwards. Each row carries its start as data, and the shared sheet helpers
 * take over spacing and the closing on a choice.
 */
#include "ui/screens/player/chapter_sheet.h"

#include "data/player/player_control_rules.h"
#include "ui/screens/player/sheet_list.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/line_icons.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace velmora {

ChapterSheet::ChapterSheet(const QList<Chapter> &chapters, qint64 positionMs, QWidget *parent)
    : QWidget(parent)
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("chapterSheet"));
    m_list->setObjectName(QStringLiteral("chapterList"));
    // Found once before the loop; if the index matches no chapter, no row is marked or made
    // current.
    const qsizetype current = currentChapter(chapters, positionMs);
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        const QString start = formatPlayerTime(std::chrono::milliseconds(chapters[i].startMs));
        auto *row = new QListWidgetItem(chapterTitle(chapters, i) + QStringLiteral("\t") + start, m_list);
        // The exact milliseconds are kept beside the formatted text, so nothing has to parse the
        // label back into a position.
        row->setData(Qt::UserRole, chapters[i].startMs);
        const bool playing = i == current;
        row->setIcon(playing ? playerIcon(LineGlyph::chapterMark, activeTheme().accent)
                             : playerIcon(LineGlyph::bookmark, AppColors::of(this).secondaryText));
        row->setData(Qt::UserRole + 1, playing);
        if (playing) {
            QFont font = row->font();
            font.setWeight(QFont::DemiBold);
            row->setFont(font);
            m_list->setCurrentItem(row);
        }
    }
    spaceSheetRows(m_list);
    closeSheetOnChoice(m_list, this);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_list);
}

}  // namespace velmora
