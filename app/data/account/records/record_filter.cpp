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
    return QLatin1String("=");
}

bool isFieldName(const QString &field)
{
    if (field.isEmpty())
        return false;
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

QString buildFilter(const QList<FilterClause> &clauses)
{
    QStringList parts;
    for (const FilterClause &clause : clauses) {
        if (!isFieldName(clause.field))
            throw ProgrammingError(QStringLiteral("Not a record field name: \"%1\"").arg(clause.field));
        parts.append(clause.field + QLatin1Char(' ') + opText(clause.op) + QLatin1Char(' ') + filterLiteral(clause.value));
    }
    return parts.join(QLatin1String(" && "));
}

}  // namespace velmora
