/*
 * Turns a filter text into a tree of comparisons by recursive descent and evaluates that tree
 * against JSON records; a sort text becomes a list of keys that order such records. Filter and
 * sort share one comparison: record values and literals are both reduced to an Operand, a number
 * or a text, and compareOperands() decides. Parsing is done once, and the result is only read
 * afterwards, so matches() and apply() keep no state between calls. A syntax error anywhere
 * discards the whole filter or sort.
 */
#include "fake_record_query.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>

namespace velmora::test {

namespace {

enum class Op { Equal, NotEqual, Greater, GreaterOrEqual, Less, LessOrEqual, Like, NotLike };

// kind tells which one of the other members counts; for Null none does. A quoted value keeps the
// default kind, Text.
struct Literal
{
    enum class Kind { Text, Number, Bool, Null } kind = Kind::Text;
    QString text;
    double number = 0;
    bool boolean = false;
};

// Digits and "." belong to the set, so the same scan also reads numbers such as 1.5. A dotted name
// stays one key: eval() looks up "a.b" as written and does not descend into nested objects.
bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('@');
}

// A value of a record seen for comparison: a number, or a text (every other JSON value).
struct Operand
{
    bool isNumber = false;
    double number = 0;
    QString text;
};

// Booleans become 1 and 0, so a true field equals both the literal true and the literal 1. JSON
// null and a missing field both end in the default branch as empty text.
Operand operandOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: return {true, value.toDouble(), {}};
    case QJsonValue::Bool: return {true, value.toBool() ? 1.0 : 0.0, {}};
    case QJsonValue::String: return {false, 0, value.toString()};
    case QJsonValue::Array:
        return {false, 0, QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact))};
    case QJsonValue::Object:
        return {false, 0, QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact))};
    default: return {false, 0, {}};
    }
}

// Text counts as a number only if all of it parses: "12" gives 12, while "12a" and the empty text
// give none.
std::optional<double> asNumber(const Operand &operand)
{
    if (operand.isNumber)
        return operand.number;
    bool ok = false;
    const double n = operand.text.toDouble(&ok);
    return ok ? std::optional<double>(n) : std::nullopt;
}

// 17 significant digits keep two different doubles from turning into the same text. The price is
// that 0.1 reads as "0.10000000000000001", which is what a "~" comparison searches in; 12 stays
// "12".
QString asText(const Operand &operand)
{
    return operand.isNumber ? QString::number(operand.number, 'g', 17) : operand.text;
}

// Numerically when either side is a number and both read as one; lexically otherwise.
int compareOperands(const Operand &a, const Operand &b)
{
    // The text "10" is above the number 9, but two texts "10" and "9" compare lexically, so "10"
    // comes first. A missing field against the number 5 also falls through to the lexical path,
    // where empty text is below "5"; it therefore does not equal 0 either.
    if (a.isNumber || b.isNumber) {
        const auto x = asNumber(a);
        const auto y = asNumber(b);
        if (x && y)
            return *x < *y ? -1 : (*x > *y ? 1 : 0);
    }
    const int c = asText(a).compare(asText(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

Operand operandOf(const Literal &literal)
{
    switch (literal.kind) {
    case Literal::Kind::Number: return {true, literal.number, {}};
    case Literal::Kind::Bool: return {true, literal.boolean ? 1.0 : 0.0, {}};
    case Literal::Kind::Null: return {false, 0, {}};
    case Literal::Kind::Text: return {false, 0, literal.text};
    }
    return {};
}

}  // namespace

// left and right are set for And and Or only; field, op and literal matter for Compare only.
// eval() and collectFields() follow both children without a null check, which holds because the
// parser joins only operands that parsed.
struct RecordFilter::Node
{
    enum class Kind { And, Or, Compare } kind = Kind::Compare;
    std::shared_ptr<const Node> left, right;
    QString field;
    Op op = Op::Equal;
    Literal literal;

    [[nodiscard]] bool eval(const QJsonObject &record) const
    {
        switch (kind) {
        case Kind::And: return left->eval(record) && right->eval(record);
        case Kind::Or: return left->eval(record) || right->eval(record);
        case Kind::Compare: break;
        }
        const Operand value = operandOf(record.value(field));
        const Operand wanted = operandOf(literal);
        switch (op) {
        case Op::Equal: return compareOperands(value, wanted) == 0;
        case Op::NotEqual: return compareOperands(value, wanted) != 0;
        case Op::Greater: return compareOperands(value, wanted) > 0;
        case Op::GreaterOrEqual: return compareOperands(value, wanted) >= 0;
        case Op::Less: return compareOperands(value, wanted) < 0;
        case Op::LessOrEqual: return compareOperands(value, wanted) <= 0;
        // A plain substring search without wildcards. An empty or null literal is contained in
        // every text, so "~" then matches all records and "!~" none.
        case Op::Like: return asText(value).contains(asText(wanted), Qt::CaseInsensitive);
        case Op::NotLike: return !asText(value).contains(asText(wanted), Qt::CaseInsensitive);
        }
        return false;
    }

    // Visits left before right, which gives the written order; a field compared twice is listed
    // twice.
    void collectFields(QStringList &names) const
    {
        if (kind == Kind::Compare) {
            names.append(field);
            return;
        }
        left->collectFields(names);
        right->collectFields(names);
    }
};

namespace {

using NodePtr = std::shared_ptr<const RecordFilter::Node>;

// Holds one position that the parse methods move forward. A null node means failure and is passed
// straight up; nothing backtracks, so the position has no use after a failure. Blanks are skipped
// before a token, never inside one.
class Parser
{
public:
    explicit Parser(const QString &text) : m_text(text) {}

    std::optional<NodePtr> parseAll()
    {
        auto node = parseOr();
        // Without this, trailing blanks would fail the end check below, which exists to refuse
        // leftovers such as the ")" in "a=1)".
        skipBlanks();
        if (!node || m_pos != m_text.size())
            return std::nullopt;
        return node;
    }

private:
    // Takes its operands from parseAnd(), so && binds tighter: "a=1 || b=2 && c=3" becomes a=1 or
    // (b=2 and c=3). Repeated operators group from the left, and one without a right operand fails
    // the parse.
    NodePtr parseOr()
    {
        NodePtr left = parseAnd();
        while (left && take(QStringLiteral("||"))) {
            NodePtr right = parseAnd();
            if (!right)
                return nullptr;
            left = join(RecordFilter::Node::Kind::Or, left, right);
        }
        return left;
    }

    NodePtr parseAnd()
    {
        NodePtr left = parseTerm();
        while (left && take(QStringLiteral("&&"))) {
            NodePtr right = parseTerm();
            if (!right)
                return nullptr;
            left = join(RecordFilter::Node::Kind::And, left, right);
        }
        return left;
    }

    NodePtr parseTerm()
    {
        // Parentheses leave no node of their own; the inner tree is returned as it is, and its
        // shape keeps the grouping.
        if (take(QStringLiteral("("))) {
            NodePtr inner = parseOr();
            if (!inner || !take(QStringLiteral(")")))
                return nullptr;
            return inner;
        }
        auto node = std::make_shared<RecordFilter::Node>();
        node->field = identifier();
        if (node->field.isEmpty())
            return nullptr;
        const auto op = parseOp();
        if (!op)
            return nullptr;
        node->op = *op;
        const auto literal = parseLiteral();
        if (!literal)
            return nullptr;
        node->literal = *literal;
        return node;
    }

    static NodePtr join(RecordFilter::Node::Kind kind, NodePtr left, NodePtr right)
    {
        auto node = std::make_shared<RecordFilter::Node>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    std::optional<Op> parseOp()
    {
        // The two-character tokens must come first. If ">" were tried before ">=", the text ">=5"
        // would leave "=5", which is no literal.
        static const std::pair<const char *, Op> ops[] = {
            {">=", Op::GreaterOrEqual}, {"<=", Op::LessOrEqual}, {"!=", Op::NotEqual}, {"!~", Op::NotLike},
            {"=", Op::Equal},           {">", Op::Greater},      {"<", Op::Less},      {"~", Op::Like},
        };
        for (const auto &[token, op] : ops)
            if (take(QString::fromLatin1(token)))
                return op;
        return std::nullopt;
    }

    std::optional<Literal> parseLiteral()
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            return std::nullopt;
        // The opening quote is remembered because only the same character closes the text, so 'say
        // "hi"' needs no escapes.
        const QChar quote = m_text.at(m_pos);
        if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
            ++m_pos;
            Literal literal;
            while (m_pos < m_text.size() && m_text.at(m_pos) != quote) {
                // A backslash makes the next character literal, whatever it is: \" gives a quote
                // and \n gives the letter n, not a line break.
                if (m_text.at(m_pos) == QLatin1Char('\\')) {
                    ++m_pos;
                    if (m_pos >= m_text.size())
                        return std::nullopt;
                }
                literal.text += m_text.at(m_pos++);
            }
            if (m_pos >= m_text.size())
                return std::nullopt;   // unterminated
            ++m_pos;
            return literal;
        }
        // Signs are allowed here so that -5 and 1e+3 read as one word. They also glue "1-2"
        // together, which then fails as a number.
        const QString word = identifier(true);
        Literal literal;
        if (word == QLatin1String("true") || word == QLatin1String("false")) {
            literal.kind = Literal::Kind::Bool;
            literal.boolean = word == QLatin1String("true");
            return literal;
        }
        if (word == QLatin1String("null")) {
            literal.kind = Literal::Kind::Null;
            return literal;
        }
        bool ok = false;
        literal.number = word.toDouble(&ok);
        if (!ok)
            return std::nullopt;   // bare words (field-to-field comparisons) are not supported
        literal.kind = Literal::Kind::Number;
        return literal;
    }

    QString identifier(bool numberChars = false)
    {
        skipBlanks();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size()
               && (isIdentifierChar(m_text.at(m_pos))
                   || (numberChars && (m_text.at(m_pos) == QLatin1Char('-') || m_text.at(m_pos) == QLatin1Char('+')))))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    bool take(QStringView token)
    {
        skipBlanks();
        if (QStringView(m_text).mid(m_pos).startsWith(token)) {
            m_pos += token.size();
            return true;
        }
        return false;
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    // A reference, not a copy: the text must outlive the parser, which holds for the temporary in
    // RecordFilter::parse.
    const QString &m_text;
    qsizetype m_pos = 0;
};

}  // namespace

std::optional<RecordFilter> RecordFilter::parse(const QString &text)
{
    RecordFilter filter;
    if (text.trimmed().isEmpty())
        return filter;
    auto root = Parser(text).parseAll();
    if (!root)
        return std::nullopt;
    filter.m_root = *root;
    return filter;
}

bool RecordFilter::matches(const QJsonObject &record) const
{
    return !m_root || m_root->eval(record);
}

QStringList RecordFilter::fields() const
{
    QStringList names;
    if (m_root)
        m_root->collectFields(names);
    return names;
}

std::optional<RecordSort> RecordSort::parse(const QString &text)
{
    RecordSort sort;
    // "a,,b" gives two keys, but a part of blanks only, as in "a, ", is not empty at the split; it
    // becomes empty by trimming and refuses the sort.
    for (QString part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        Key key;
        // One sign at most is removed. In "--a" the second "-" remains and fails the identifier
        // check.
        if (part.startsWith(QLatin1Char('-')) || part.startsWith(QLatin1Char('+'))) {
            key.descending = part.startsWith(QLatin1Char('-'));
            part.remove(0, 1);
        }
        if (part.isEmpty() || !std::all_of(part.begin(), part.end(), isIdentifierChar))
            return std::nullopt;
        key.field = part;
        sort.m_keys.append(key);
    }
    return sort;
}

QStringList RecordSort::fields() const
{
    QStringList names;
    for (const Key &key : m_keys)
        names.append(key.field);
    return names;
}

void RecordSort::apply(QList<QJsonObject> &records) const
{
    if (m_keys.isEmpty())
        return;
    // A later key is consulted only when the earlier ones tie: "-created,id" orders by id within
    // equal created values. A full tie must return false, as std::stable_sort requires. Ascending,
    // a missing field comes before non-empty values.
    std::stable_sort(records.begin(), records.end(), [this](const QJsonObject &a, const QJsonObject &b) {
        for (const Key &key : m_keys) {
            const int c = compareOperands(operandOf(a.value(key.field)), operandOf(b.value(key.field)));
            if (c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        return false;
    });
}

}  // namespace velmora::test
