#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace kavindo {

// The log lives in "Log" in the data folder (DataDirectory(), created at start-up):
// "ZodoREZO.log", copied to "ZodoREZO<yyyymmddhhmmss>.log" and started afresh
// once it has grown above 800000 bytes. One record per line:
// "yyyy-mm-dd hh:mm:ss|code|text" ending in CR LF; line breaks inside the text
// are written as " / ".
inline constexpr std::string_view kLogDirectory = "Log";
inline constexpr std::string_view kLogFileName = "ZodoREZO.log";
inline constexpr std::uintmax_t kLogRotateAbove = 800000;
inline constexpr int kLogKeepDays = 5;

// Record codes.
inline constexpr int kLogPicture = 9;
inline constexpr int kLogConnection = 10;
// The reader, the identity database or the web service went down or came back.
inline constexpr int kLogServiceState = 12;
// How the program ended: a signal, a lost X server; X protocol errors.
inline constexpr int kLogProgramEnd = 13;
// The settings file cannot be used, holds values that are not UTF-8, or could
// not be written at exit.
inline constexpr int kLogSettings = 14;
inline constexpr int kLogDatabaseError = 100;

// Appends one record, rotating first when the log is too big. A record is lost
// only when the log cannot be opened at all; returns 1 in every case.
int WriteLog(std::string_view text, int code);

// As above at a given moment, which stamps the record and the rotated copy.
int WriteLog(std::string_view text, int code, std::chrono::system_clock::time_point now);

// Where each record goes besides the log file (the system journal): the
// record's text as the log file holds it, on one line, and its code. Called on
// the writing thread for every record, also when the log file cannot be
// opened; empty stops it. Set it before threads log, or between their records.
using LogForwarding = std::function<void(std::string_view line, int code)>;
void SetLogForwarding(LogForwarding forwarding);

// Deletes the files in directory created more than days whole days before now,
// except the current log itself.
void CleanOldLogs(const std::filesystem::path& directory, int days,
                  std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

} // namespace kavindo
