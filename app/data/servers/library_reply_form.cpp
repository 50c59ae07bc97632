#include "data/servers/library_reply_form.h"

#include "platform/errors.h"
#include "platform/net/redact.h"

namespace velmora {

namespace {

// Enough of a reply to tell an XML document or a web page in the log, short enough for one line.
constexpr qsizetype kShownBytes = 80;

}  // namespace

void failNotALibraryList(const QString &what, const QString &detail)
{
    qWarning("library: %s: %s", qUtf8Printable(what), qUtf8Printable(redact(detail)));
    throw Exception(kNotALibraryList, Recovery::Permanent);
}

void requireJsonObjectReply(const QByteArray &body, const QString &what)
{
    qsizetype at = body.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < body.size() && (body[at] == ' ' || body[at] == '\t' || body[at] == '\r' || body[at] == '\n'))
        ++at;
    if (at == body.size() || body[at] == '{')
        return;
    const QString start = QString::fromUtf8(body.mid(at, kShownBytes)).simplified();
    failNotALibraryList(what, QStringLiteral("the reply is no JSON object; it begins \"%1\"").arg(start));
}

}  // namespace velmora
