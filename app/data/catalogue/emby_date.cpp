#include "data/catalogue/server_records.h"

#include <type_traits>

namespace velmora::server_records {

// Named, as sources are compiled in batches and file-local names must not meet.
namespace date_reading {

constexpr qint64 kMsPerDay = 86'400'000;
constexpr int kDaysPer400Years = 146'097;
// 0000-03-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr int kDaysToEpochFromYearZero = 719'468;
constexpr int kMaxOffsetMinutes = 14 * 60;

// Reads ISO-8601 left to right over UTF-16 or UTF-8 units; every step either takes its part or reports
// failure. Every part is ASCII, so a unit past it never matches.
template <typename Char>
class DateCursor
{
public:
    DateCursor(const Char *text, qsizetype size)
        : m_text(text)
        , m_size(size)
    {
    }

    bool atEnd() const { return m_at == m_size; }
    bool take(char c)
    {
        if (peek() != char32_t(c))
            return false;
        ++m_at;
        return true;
    }
    bool takeEither(char a, char b) { return take(a) || take(b); }
    char32_t peek() const { return atEnd() ? 0 : char32_t(std::make_unsigned_t<Char>(m_text[m_at])); }
    // Exactly `digits` ASCII digits.
    std::optional<int> number(int digits)
    {
        int value = 0;
        for (int i = 0; i < digits; ++i) {
            if (!isDigit(peek()))
                return std::nullopt;
            value = value * 10 + int(peek() - U'0');
            ++m_at;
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
                ms = ms * 10 + int(peek() - U'0');
            ++taken;
            ++m_at;
        }
        for (; taken < 3; ++taken)
            ms *= 10;
        return ms;
    }

private:
    static bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

    const Char *m_text;
    qsizetype m_size;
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
template <typename Char>
bool readClock(DateCursor<Char> &cursor, ClockTime &clock)
{
    if (!cursor.takeEither('T', ' '))
        return true;
    const auto hour = cursor.number(2);
    if (!hour || !cursor.take(':'))
        return false;
    const auto minute = cursor.number(2);
    if (!minute)
        return false;
    clock.hour = *hour;
    clock.minute = *minute;
    if (!cursor.take(':'))
        return true;
    const auto second = cursor.number(2);
    if (!second)
        return false;
    clock.second = *second;
    if (cursor.takeEither('.', ',')) {
        const auto ms = cursor.fractionMs();
        if (!ms)
            return false;
        clock.ms = *ms;
    }
    return true;
}

// "Z", "+05", "+0530" or "+05:30"; nothing is UTC. Offsets past ±14:00 exist nowhere.
template <typename Char>
std::optional<int> readOffsetMinutes(DateCursor<Char> &cursor)
{
    if (cursor.atEnd() || cursor.take('Z'))
        return 0;
    const char32_t sign = cursor.peek();
    if (!cursor.takeEither('+', '-'))
        return std::nullopt;
    const auto hours = cursor.number(2);
    if (!hours)
        return std::nullopt;
    int minutes = 0;
    if (!cursor.atEnd()) {
        cursor.take(':');
        const auto parsed = cursor.number(2);
        if (!parsed || *parsed > 59)
            return std::nullopt;
        minutes = *parsed;
    }
    const int total = *hours * 60 + minutes;
    if (total > kMaxOffsetMinutes)
        return std::nullopt;
    return sign == U'-' ? -total : total;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Whether the day exists; there is no year 0 (1 BC), as for QDate.
bool isRealDate(int year, int month, int day)
{
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    return day <= (month == 2 && isLeapYear(year) ? 29 : kMonthDays[month - 1]);
}

// Days since 1970-01-01 of a real date from year 1 on, counted from March so that a leap day ends its year.
qint64 daysSinceEpoch(int year, int month, int day)
{
    const int marchYear = month <= 2 ? year - 1 : year;
    const int era = marchYear / 400;
    const int yearOfEra = marchYear - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return qint64(era) * kDaysPer400Years + dayOfEra - kDaysToEpochFromYearZero;
}

template <typename Char>
std::optional<qint64> readDate(DateCursor<Char> cursor)
{
    const auto year = cursor.number(4);
    if (!year || !cursor.take('-'))
        return std::nullopt;
    const auto month = cursor.number(2);
    if (!month || !cursor.take('-'))
        return std::nullopt;
    const auto day = cursor.number(2);
    ClockTime clock;
    if (!day || !readClock(cursor, clock))
        return std::nullopt;
    const std::optional<int> offset = readOffsetMinutes(cursor);
    if (!offset || !cursor.atEnd())
        return std::nullopt;
    if (!isRealDate(*year, *month, *day) || clock.hour > 23 || clock.minute > 59 || clock.second > 59)
        return std::nullopt;
    const qint64 days = daysSinceEpoch(*year, *month, *day);
    const qint64 seconds = qint64(clock.hour) * 3600 + clock.minute * 60 + clock.second - qint64(*offset) * 60;
    return days * kMsPerDay + seconds * 1000 + clock.ms;
}

}  // namespace date_reading

std::optional<qint64> embyDate(QStringView text)
{
    return date_reading::readDate(date_reading::DateCursor(text.utf16(), text.size()));
}

std::optional<qint64> embyDate(std::string_view utf8)
{
    // As the text QString::fromUtf8 makes: a leading byte order mark is no part of it.
    if (utf8.starts_with("\xEF\xBB\xBF"))
        utf8.remove_prefix(3);
    return date_reading::readDate(date_reading::DateCursor(utf8.data(), qsizetype(utf8.size())));
}

}  // namespace velmora::server_records
