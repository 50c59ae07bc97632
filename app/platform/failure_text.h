#pragma once

// The words of a caught failure, whatever its type, with secrets stripped: the raw form for logs, records
// and diagnostics, and the sentence a user reads on screen.

#include <QString>

#include <exception>

namespace velmora {

// Exception and ProgrammingError give their message, any other std::exception its what(), the rest
// "Unknown error"; every URL in it is redacted.
[[nodiscard]] QString failureText(const std::exception_ptr &error);

// What a failed fetch was about: the item in the words a sentence takes ("this film", "the guide") and
// the name the user gave the server ("Home server"); either may be empty.
struct FailureSubject
{
    QString item;
    QString server;
};

// A sentence a user can act on: a refused login, a server out of reach, a time-out, a connection cut before
// the reply was complete, a missing item or a server that asks to wait (and for how long, when it said) says
// so and names the host (never a credential); the server's own message is added when it sent one. A reply
// that could not be read (not JSON, nested too deep, the wrong shape, cut short) says that; any other failure
// keeps its own words, short of the line and column where a reader stopped. The raw text goes to the log.
[[nodiscard]] QString failureWords(const std::exception_ptr &error);
// The same, for a fetch of one known item: a missing item reads "The server no longer has this episode."
// in place of the address it was looked for at, and a failure the client could not tell reads "Couldn't
// get this episode from Home server." in place of its raw text.
[[nodiscard]] QString failureWords(const std::exception_ptr &error, const FailureSubject &subject);
[[nodiscard]] QString failureWords(const std::exception_ptr &error, const QString &item);

// The same, for an address being added ("playlist"): what it should hold was never there, so a missing one
// reads "127.0.0.1:8080 has no playlist at that address. Check the address and try again."
[[nodiscard]] QString newAddressFailureWords(const std::exception_ptr &error, const QString &noun);

// The words of a failure text kept from an earlier run, raw client message or sentence, as failureWords
// gives them for that failure; a text of any other kind is kept as it stands.
[[nodiscard]] QString storedFailureWords(const QString &text, const FailureSubject &subject = {});

}  // namespace velmora
