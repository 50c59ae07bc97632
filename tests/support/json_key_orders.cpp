/*
 * Scans the raw bytes once with a stack of the open objects and lists, so each key goes to the
 * object it belongs to. For {"b":1,"a":{"c":2}} the result is [b, a] and [c].
 */
#include "json_key_orders.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace velmora::test {

QList<QStringList> jsonKeyOrders(const QByteArray &text)
{
    // The scan below has no bounds checks of its own: it relies on every string being closed and
    // every bracket paired.
    if (QJsonDocument::fromJson(text).isNull())
        throw std::runtime_error("jsonKeyOrders: not valid JSON");
    struct Frame
    {
        qsizetype object = -1;  // index in the result; -1 for a list
        bool expectKey = false;
    };
    QList<QStringList> orders;
    QList<Frame> stack;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            const qsizetype start = at++;
            // A backslash skips the character after it too, so an escaped quote does not end the
            // string.
            while (text[at] != '"')
                at += text[at] == '\\' ? 2 : 1;
            if (!stack.isEmpty() && stack.last().object >= 0 && stack.last().expectKey) {
                const QByteArray token = text.mid(start, at - start + 1);
                // Parsed inside a list to decode its escapes.
                orders[stack.last().object] << QJsonDocument::fromJson('[' + token + ']').array().at(0).toString();
                stack.last().expectKey = false;
            }
        } else if (c == '{') {
            orders.append(QStringList{});
            stack.append(Frame{orders.size() - 1, true});
        } else if (c == '[') {
            stack.append(Frame{});
        } else if (c == '}' || c == ']') {
            stack.removeLast();
        } else if (c == ',' && stack.last().object >= 0) {
            stack.last().expectKey = true;
        }
    }
    return orders;
}

}  // namespace velmora::test
