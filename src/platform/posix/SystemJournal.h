#pragma once

#include <string>
#include <string_view>

namespace kavindo {

// The system journal, written in its native protocol: one datagram per record
// to the journal's socket, each field a line "NAME=value" (a value holding a
// line break goes as NAME, a line break, its length in 8 bytes little-endian,
// the value and a line break). Fields of every record:
//   MESSAGE            the record's text, as the log file holds it
//   PRIORITY           3 for database errors (code 100), 4 for codes 12 to 14
//                      (a service down or back, how the program ended, the
//                      settings), 6 for the rest
//   SYSLOG_IDENTIFIER  the program's name, for journalctl -t
//   CODE               the log code
//   MESSAGE_ID         one per code: kMessageIdBase followed by the code in
//                      six hexadecimal digits
//   KAVINDO_VERSION    the program's version
// Where no journal listens (no systemd, a container) a record is dropped
// without a word: the log file still holds it.
class SystemJournal {
public:
    static constexpr std::string_view kMessageIdBase = "532029b0231746c38b23d09d85";
    // The journal's socket; $KAVINDO_JOURNAL_SOCKET names another one (tests,
    // a journal forwarded into a container).
    static constexpr std::string_view kSocket = "/run/systemd/journal/socket";

    SystemJournal(std::string identifier, std::string version);

    void send(std::string_view message, int code) const;

    static std::string MessageId(int code);
    static int Priority(int code);

private:
    std::string socketPath() const;

    std::string m_identifier;
    std::string m_version;
};

} // namespace kavindo
