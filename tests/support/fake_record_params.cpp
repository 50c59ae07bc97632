/*
 * Splits a raw query at "&", decodes both halves of a pair and keeps them in a hash, from which
 * the paging values are then read. ListPaging::parse sees only what RecordParams kept, and value()
 * gives the same empty text for an absent key, a dropped pair and an empty value, so those leave
 * the default in place. A bad pair is skipped without notice, while a bad paging value fails the
 * whole parse.
 */
#include "fake_record_params.h"

#include <QByteArray>
#include <QStringList>

namespace velmora::test {

namespace {

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::optional<QString> formDecoded(QByteArray text)
{
    // fromPercentEncoding() reports no error, so the escapes are checked beforehand: "%4" and
    // "%zz" both fail here.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == '%' && (i + 2 >= text.size() || !isHex(text.at(i + 1)) || !isHex(text.at(i + 2))))
            return std::nullopt;
    // Must come before percent decoding, or an escaped plus would become a blank too: "a+b%2Bc"
    // gives "a b+c".
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

// Go's strconv.Atoi: an optional sign and digits, nothing around them.
std::optional<int> wholeNumber(const QString &text)
{
    const qsizetype digitsFrom = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == digitsFrom)
        return std::nullopt;
    // isDigit() accepts digits of other scripts as well; the bound at '9' leaves ASCII only.
    for (qsizetype i = digitsFrom; i < text.size(); ++i)
        if (!text.at(i).isDigit() || text.at(i).unicode() > '9')
            return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Go's strconv.ParseBool.
std::optional<bool> truthValue(const QString &text)
{
    static const QStringList truthy = {"1", "t", "T", "true", "TRUE", "True"};
    static const QStringList falsy = {"0", "f", "F", "false", "FALSE", "False"};
    if (truthy.contains(text))
        return true;
    if (falsy.contains(text))
        return false;
    return std::nullopt;
}

}  // namespace

RecordParams::RecordParams(const QString &rawQuery)
{
    for (const QByteArray &pair : rawQuery.toUtf8().split('&')) {
        if (pair.isEmpty() || pair.contains(';'))
            continue;
        const qsizetype equals = pair.indexOf('=');
        // Only the first "=" splits, so "a=b=c" is key "a" with value "b=c"; a pair without one
        // gets an empty value.
        const auto key = formDecoded(equals < 0 ? pair : pair.left(equals));
        const auto value = formDecoded(equals < 0 ? QByteArray() : pair.mid(equals + 1));
        if (key && value && !m_values.contains(*key))
            m_values.insert(*key, *value);
    }
}

std::optional<ListPaging> ListPaging::parse(const RecordParams &params, int maxPerPage)
{
    ListPaging paging;
    if (const QString raw = params.value(QStringLiteral("skipTotal")); !raw.isEmpty()) {
        const auto skip = truthValue(raw);
        if (!skip)
            return std::nullopt;
        paging.skipTotal = *skip;
    }
    if (const QString raw = params.value(QStringLiteral("page")); !raw.isEmpty()) {
        const auto page = wholeNumber(raw);
        if (!page)
            return std::nullopt;
        paging.page = std::max(*page, 1);
    }
    if (const QString raw = params.value(QStringLiteral("perPage")); !raw.isEmpty()) {
        const auto perPage = wholeNumber(raw);
        if (!perPage)
            return std::nullopt;
        if (*perPage > 0)
            paging.perPage = *perPage;
    }
    // Caps the default too: with maxPerPage 20, a request without perPage gets 20, not 30.
    paging.perPage = std::min(paging.perPage, maxPerPage);
    return paging;
}

}  // namespace velmora::test
