#include "platform/failure_text.h"

#include "platform/errors.h"
#include "platform/net/redact.h"

namespace velmora {

QString failureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return redact(e.message());
    } catch (const ProgrammingError &e) {
        return redact(e.message());
    } catch (const std::exception &e) {
        return redact(QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace velmora
