#include "platform/json_key_order.h"

#include "platform/errors.h"
#include "platform/json_values.h"

#include <QJsonArray>

namespace velmora {

namespace {

class Scanner
{
public:
    explicit Scanner(const QByteArray &text) : m_text(text) {}

    void skipSpace()
    {
        while (m_at < m_text.size() && QByteArrayView(" \t\r\n").contains(m_text[m_at]))
            ++m_at;
    }
    [[nodiscard]] char peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }
    void expect(char c)
    {
        skipSpace();
        if (peek() != c)
            throw Exception(QStringLiteral("Malformed JSON object at offset %1").arg(m_at));
        ++m_at;
    }
    // The raw text of a string token, quotes included.
    QByteArray stringToken()
    {
        skipSpace();
        const qsizetype start = m_at;
        expect('"');
        while (m_at < m_text.size() && m_text[m_at] != '"')
            m_at += m_text[m_at] == '\\' ? 2 : 1;
        expect('"');
        return m_text.mid(start, m_at - start);
    }
    void skipValue()
    {
        skipSpace();
        int depth = 0;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == '"') {
                (void)stringToken();
                if (depth == 0)
                    return;
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0)
                    return;
                --depth;
            } else if (c == ',' && depth == 0) {
                return;
            }
            ++m_at;
        }
    }

private:
    const QByteArray &m_text;
    qsizetype m_at = 0;
};

}  // namespace

QStringList jsonObjectKeyOrder(const QByteArray &text)
{
    if (!parseJson(text).isObject())
        throw Exception(QStringLiteral("The JSON text is not an object"));
    Scanner scan(text);
    scan.expect('{');
    QStringList keys;
    scan.skipSpace();
    if (scan.peek() == '}')
        return keys;
    while (true) {
        const QByteArray token = scan.stringToken();
        const QString key = parseJson('[' + token + ']').array().at(0).toString();
        if (!keys.contains(key))
            keys.append(key);
        scan.expect(':');
        scan.skipValue();
        scan.skipSpace();
        if (scan.peek() != ',')
            break;
        scan.expect(',');
    }
    return keys;
}

}  // namespace velmora
