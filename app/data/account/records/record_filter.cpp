/*
 * Turns field/operator/value triples into filter text. Both buildFilter() overloads go through
 * comparisons(), which checks the field name, because that is written bare, and quotes the value
 * through filterLiteral(); the overloads differ only in how they join the results.
 */
#include "data/account/records/record_filter.h"

#include "platform/errors.h"

namespace velmora {

namespace {

QLatin1String opText(FilterOp op)
{
    switch (op) {
    case FilterOp::Equal: return QLatin1String("=");
    case FilterOp::NotEqual: return QLatin1String("!=");
    case FilterOp::Greater: return QLatin1String(">");
    case FilterOp::GreaterOrEqual: return QLatin1String(">=");
    case FilterOp::Less: return QLatin1String("<");
    case FilterOp::LessOrEqual: return QLatin1String("<=");
    }
    // Reached only by a value outside the enum; the switch covers every named one.
    return QLatin1String("=");
}

bool isFieldName(const QString &field)
{
    if (field.isEmpty())
        return false;
    // The bound of 128 is needed because isLetterOrNumber() also accepts letters such as "é". A
    // blank, a quote or an operator sign fails as well.
    for (QChar c : field)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_') && c != QLatin1Char('.'))
            return false;
    return true;
}

}  // namespace

QString filterLiteral(const QString &value)
{
    QString literal;
    literal.reserve(value.size() + 2);
    literal += QLatin1Char('"');
    for (QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            literal += QLatin1Char('\\');
        literal += c;
    }
    literal += QLatin1Char('"');
    return literal;
}

namespace {

QStringList comparisons(const QList<FilterClause> &clauses)
{
    QStringList parts;
    for (const FilterClause &clause : clauses) {
        if (!isFieldName(clause.field))
            throw ProgrammingError(QStringLiteral("Not a record field name: \"%1\"").arg(clause.field));
        parts.append(clause.field + QLatin1Char(' ') + opText(clause.op) + QLatin1Char(' ') + filterLiteral(clause.value));
    }
    return parts;
}

}  // namespace

QString buildFilter(const QList<FilterClause> &clauses)
{
    return comparisons(clauses).join(QLatin1String(" && "));
}

QString buildFilter(const QList<FilterClause> &clauses, const QList<FilterAnyOf> &alternatives)
{
    QStringList parts = comparisons(clauses);
    // The parentheses keep a group's alternatives together once it is joined to its neighbours
    // with "&&".
    for (const FilterAnyOf &group : alternatives) {
        const QStringList options = comparisons(group.clauses);
        // An empty group would read as "()", which the server refuses; it limits nothing.
        if (!options.isEmpty())
            parts.append(QLatin1Char('(') + options.join(QLatin1String(" || ")) + QLatin1Char(')'));
    }
    return parts.join(QLatin1String(" && "));
}

}  // namespace velmora
