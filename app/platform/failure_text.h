#pragma once

// The words of a caught failure, whatever its type, with secrets stripped: the raw form for logs, records
// and diagnostics, and the sentence a user reads on screen.

#include <QString>

#include <exception>

namespace velmora {

// Exception and ProgrammingError give their message, any other std::exception its what(), the rest
// "Unknown error"; every URL in it is redacted.
[[nodiscard]] QString failureText(const std::exception_ptr &error);

// A sentence a user can act on: a refused login, a server out of reach, a time-out or a missing item says
// so and names the host (never a credential); the server's own message is added when it sent one. A
// failure that is not a transfer's keeps its own words. The raw text goes to the log.
[[nodiscard]] QString failureWords(const std::exception_ptr &error);
// The same, for a fetch of one known item ("this episode"): a missing item reads "The server no longer
// has this episode." in place of the address it was looked for at.
[[nodiscard]] QString failureWords(const std::exception_ptr &error, const QString &item);

// The words of a failure text kept from an earlier run, raw client message or sentence, as failureWords
// gives them for that failure; a text of any other kind is kept as it stands.
[[nodiscard]] QString storedFailureWords(const QString &text, const QString &item = {});

}  // namespace velmora
