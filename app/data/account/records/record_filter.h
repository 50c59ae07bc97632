#pragma once

// Filters of the account server's record API. Every filter is built here from field/operator/value
// triples, so no caller ever pastes text into one: a value always becomes one double-quoted literal.
//
//   buildFilter({{"poolKey", FilterOp::Equal, pool}, {"expiresAt", FilterOp::Greater, now}})
//   // poolKey = "..." && expiresAt > "..."

#include <QList>
#include <QString>

namespace velmora {

enum class FilterOp { Equal, NotEqual, Greater, GreaterOrEqual, Less, LessOrEqual };

struct FilterClause
{
    QString field;
    FilterOp op = FilterOp::Equal;
    QString value;
};

// The value as a double-quoted literal, every backslash and double quote preceded by a backslash.
[[nodiscard]] QString filterLiteral(const QString &value);

// Clauses of which any one may hold: written in parentheses, joined with " || ".
struct FilterAnyOf
{
    QList<FilterClause> clauses;
};

// The clauses joined with " && "; empty for no clauses (which matches every record). A field that is not
// a plain name (letters, digits, "_", ".") is a ProgrammingError.
[[nodiscard]] QString buildFilter(const QList<FilterClause> &clauses);
// The clauses, then each alternative, all joined with " && ":
//   buildFilter({{"user", FilterOp::Equal, u}}, {{{{"profile", FilterOp::Equal, p}, {"profile", FilterOp::Equal, ""}}}})
//   // user = "..." && (profile = "..." || profile = "")
[[nodiscard]] QString buildFilter(const QList<FilterClause> &clauses, const QList<FilterAnyOf> &alternatives);

}  // namespace velmora
