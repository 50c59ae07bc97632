#include "data/catalogue/server_records.h"

#include <QDate>

namespace velmora::server_records {

// Named, as sources are compiled in batches and file-local names must not meet.
namespace date_reading {

constexpr qint64 kMsPerDay = 86'400'000;
constexpr int kMaxOffsetMinutes = 14 * 60;

// Reads ISO-8601 left to right; every step either takes its part or reports failure.
class DateCursor
{
public:
    explicit DateCursor(QStringView text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_at == m_text.size(); }
    bool take(char16_t c)
    {
        if (atEnd() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }
    bool takeOneOf(QStringView set)
    {
        if (atEnd() || !set.contains(m_text[m_at]))
            return false;
        ++m_at;
        return true;
    }
    char16_t peek() const { return atEnd() ? 0 : m_text[m_at].unicode(); }
    // Exactly `digits` ASCII digits.
    std::optional<int> number(int digits)
    {
        int value = 0;
        for (int i = 0; i < digits; ++i) {
            if (!isDigit(peek()))
                return std::nullopt;
            value = value * 10 + (m_text[m_at++].unicode() - u'0');
        }
        return value;
    }
    // One or more digits; the first three as milliseconds, the rest dropped (the fraction floors).
    std::optional<int> fractionMs()
    {
        if (!isDigit(peek()))
            return std::nullopt;
        int ms = 0;
        int taken = 0;
        while (isDigit(peek())) {
            if (taken < 3)
                ms = ms * 10 + (m_text[m_at].unicode() - u'0');
            ++taken;
            ++m_at;
        }
        for (; taken < 3; ++taken)
            ms *= 10;
        return ms;
    }

private:
    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

    QStringView m_text;
    qsizetype m_at = 0;
};

struct ClockTime
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    int ms = 0;
};

// "T10:00", "T10:00:05" or "T10:00:05.1234567" after the date; nothing at all is midnight.
bool readClock(DateCursor &cursor, ClockTime &clock)
{
    if (!cursor.takeOneOf(u"T "))
        return true;
    const auto hour = cursor.number(2);
    if (!hour || !cursor.take(u':'))
        return false;
    const auto minute = cursor.number(2);
    if (!minute)
        return false;
    clock.hour = *hour;
    clock.minute = *minute;
    if (!cursor.take(u':'))
        return true;
    const auto second = cursor.number(2);
    if (!second)
        return false;
    clock.second = *second;
    if (cursor.takeOneOf(u".,")) {
        const auto ms = cursor.fractionMs();
        if (!ms)
            return false;
        clock.ms = *ms;
    }
    return true;
}

// "Z", "+05", "+0530" or "+05:30"; nothing is UTC. Offsets past ±14:00 exist nowhere.
std::optional<int> readOffsetMinutes(DateCursor &cursor)
{
    if (cursor.atEnd() || cursor.take(u'Z'))
        return 0;
    const char16_t sign = cursor.peek();
    if (!cursor.takeOneOf(u"+-"))
        return std::nullopt;
    const auto hours = cursor.number(2);
    if (!hours)
        return std::nullopt;
    int minutes = 0;
    if (!cursor.atEnd()) {
        cursor.take(u':');
        const auto parsed = cursor.number(2);
        if (!parsed || *parsed > 59)
            return std::nullopt;
        minutes = *parsed;
    }
    const int total = *hours * 60 + minutes;
    if (total > kMaxOffsetMinutes)
        return std::nullopt;
    return sign == u'-' ? -total : total;
}

}  // namespace date_reading

std::optional<qint64> embyDate(QStringView text)
{
    date_reading::DateCursor cursor(text);
    const auto year = cursor.number(4);
    if (!year || !cursor.take(u'-'))
        return std::nullopt;
    const auto month = cursor.number(2);
    if (!month || !cursor.take(u'-'))
        return std::nullopt;
    const auto day = cursor.number(2);
    date_reading::ClockTime clock;
    if (!day || !date_reading::readClock(cursor, clock))
        return std::nullopt;
    const std::optional<int> offset = date_reading::readOffsetMinutes(cursor);
    if (!offset || !cursor.atEnd())
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid() || clock.hour > 23 || clock.minute > 59 || clock.second > 59)
        return std::nullopt;
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    const qint64 seconds = qint64(clock.hour) * 3600 + clock.minute * 60 + clock.second - qint64(*offset) * 60;
    return days * date_reading::kMsPerDay + seconds * 1000 + clock.ms;
}

}  // namespace velmora::server_records
