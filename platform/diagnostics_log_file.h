#pragma once

#include <string>
#include <string_view>

// What each system gives the diagnostics log (platform/diagnostics_log.cpp):
// the file named by LUMORA_LOG, the time and the process and thread ids. The
// log's lock, its on-flag and the line's form are shared. Called under the
// log's lock, except the time and the ids.
namespace platform::log_file {

// Closes the file that is open, then opens $LUMORA_LOG for appending when the
// variable is set; whether a file is open now.
bool Reopen();
// Appends `text` in one write; a failure is dropped.
void Append(std::string_view text);
// The time in UTC: "YYYY-MM-DD hh:mm:ss.mmm".
std::string TimeStamp();
// "<process id>/<thread id>".
std::string ProcessAndThread();

}  // namespace platform::log_file
