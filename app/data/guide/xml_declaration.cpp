#include "data/guide/xml_declaration.h"

#include <algorithm>

namespace velmora {

std::optional<QByteArrayView> xmlDeclarationValue(QByteArrayView feed, QByteArrayView name)
{
    if (feed.startsWith("\xEF\xBB\xBF"))
        feed = feed.sliced(3);
    if (!feed.startsWith("<?xml"))
        return std::nullopt;
    QByteArrayView declaration = feed.first(std::min<qsizetype>(feed.size(), 256));
    if (const qsizetype close = declaration.indexOf("?>"); close >= 0)
        declaration = declaration.first(close);
    qsizetype at = declaration.indexOf(name);
    if (at < 0)
        return std::nullopt;
    at = declaration.indexOf('=', at);
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (at >= 0 && ++at < declaration.size() && isSpace(declaration[at]))
        ;
    if (at < 0 || at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return std::nullopt;
    const qsizetype end = declaration.indexOf(declaration[at], at + 1);
    if (end < 0)
        return std::nullopt;
    return declaration.sliced(at + 1, end - at - 1);
}

}  // namespace velmora
