#pragma once

// The query of a record request read as the account server reads it: form decoding ("+" is a blank), a
// pair whose escapes do not decode or that holds ";" is dropped, the first value of a key counts; paging
// values that are not whole numbers, and a "skipTotal" that is not a truth value, refuse the request.

#include <QHash>
#include <QString>

#include <optional>

namespace velmora::test {

class RecordParams
{
public:
    explicit RecordParams(const QString &rawQuery);

    // Empty when absent.
    [[nodiscard]] QString value(const QString &key) const { return m_values.value(key); }

private:
    QHash<QString, QString> m_values;
};

struct ListPaging
{
    int page = 1;
    int perPage = 30;   // the server's default page size
    bool skipTotal = false;

    // None for a malformed value; a page below 1 reads as 1, a page size below 1 as the default and one
    // above maxPerPage as maxPerPage.
    [[nodiscard]] static std::optional<ListPaging> parse(const RecordParams &params, int maxPerPage);
};

}  // namespace velmora::test
