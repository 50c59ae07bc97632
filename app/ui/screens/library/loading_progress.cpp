/*
 * Builds the progress text with English digit grouping on every system, so 1250 reads 1,250; a
 * total of zero is still written, only an absent one is left out.
 */
#include "ui/screens/library/loading_progress.h"

#include <QLocale>

namespace velmora {

QString loadingProgressText(const QString &what, const ListProgress &progress)
{
    const QLocale english(QLocale::English);
    QString text = QStringLiteral("Loading %1… %2").arg(what, english.toString(qlonglong(progress.loaded)));
    if (progress.total)
        text += QStringLiteral(" of ") + english.toString(qlonglong(*progress.total));
    return text;
}

}  // namespace velmora
