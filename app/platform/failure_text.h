#pragma once

// The words of a caught failure, whatever its type, with secrets stripped, for a record that keeps why a
// transfer ended.

#include <QString>

#include <exception>

namespace velmora {

// Exception and ProgrammingError give their message, any other std::exception its what(), the rest
// "Unknown error"; every URL in it is redacted.
[[nodiscard]] QString failureText(const std::exception_ptr &error);

}  // namespace velmora
