/*
 * Words the failure for a list that passed its entry cap and marks it permanent.
 */
#include "data/entry_limit.h"

#include <QLocale>

namespace velmora {

namespace {

QString describe(const QString &list, qsizetype limit, const QString &unit)
{
    // The English locale is fixed, so 2000000 reads "2,000,000" on any system.
    const QString count = QLocale(QLocale::English).toString(qint64(limit));
    return QStringLiteral("%1 has more than %2 %3, the most this application reads; is this the right address?")
        .arg(list, count, unit);
}

}  // namespace

TooManyEntries::TooManyEntries(QString list, qsizetype limit, QString unit)
    : Exception(describe(list, limit, unit), Recovery::Permanent)
    , m_limit(limit)
    , m_unit(std::move(unit))
{
}

}  // namespace velmora
