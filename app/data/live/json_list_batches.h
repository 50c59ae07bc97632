#pragma once

#include <QByteArrayView>
#include <QList>

#include <optional>
#include <utility>

namespace velmora {

// Splits the text of a JSON list into runs of whole elements, each about `batchBytes` long, so that a big
// list can be parsed a run at a time with little memory. Each slice holds one or more elements and the
// commas between them, without the outer brackets; "[" + slice + "]" is then a list of its own. The glue
// between runs (white space and one comma) and the outer brackets are checked here; the elements themselves
// are left to the parser. Nothing when the text is not shaped like a list at its top level: the caller then
// parses it whole and reports what is wrong.
struct JsonListBatches
{
    QList<std::pair<qsizetype, qsizetype>> slices;  // offset and length in the text
    QList<qsizetype> firstElements;  // the place in the list of each slice's first element
    qsizetype elements = 0;
};

// Past the JSON white space (blank, tab, line feed, carriage return) from p on.
[[nodiscard]] const char *skipJsonSpace(const char *p, const char *end);

[[nodiscard]] std::optional<JsonListBatches> splitJsonList(QByteArrayView text, qsizetype batchBytes);

// The length of the runs big lists are read in: about 1 MB.
[[nodiscard]] qsizetype jsonListRunBytes();
// Tests only: a small length gives many runs from little text; 0 restores the default.
void setJsonListRunBytesForTests(qsizetype bytes);

}  // namespace velmora
