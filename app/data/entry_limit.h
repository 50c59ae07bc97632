#pragma once

// The byte caps bound a download, not what it becomes: a playlist of short lines makes millions of records
// from a few hundred MB. So every list read from a source also has a limit on its entries, and passing it
// is a failure of its own that names the list (and, once its loader knows it, the source).

#include "platform/errors.h"

#include <QString>

namespace velmora {

inline constexpr qsizetype kMaxLineupEntries = 2'000'000;
inline constexpr qsizetype kMaxGuideProgrammes = 5'000'000;

class TooManyEntries : public Exception
{
public:
    // list: what holds the entries ("The playlist"); unit: what they are ("entries", "programmes").
    TooManyEntries(QString list, qsizetype limit, QString unit);

    [[nodiscard]] qsizetype limit() const { return m_limit; }
    // The same failure naming its list anew (`The line-up of "News"`).
    [[nodiscard]] TooManyEntries naming(const QString &list) const { return {list, m_limit, m_unit}; }

private:
    qsizetype m_limit;
    QString m_unit;
};

}  // namespace velmora
