#pragma once

#include <string>
#include <vector>

// Values of the current user's hive that could not be written because another
// process held the store locked. The thread that met the lock must not wait
// (the UI thread above all), so the write is handed to kThreadGlobalMisc,
// which tries again about once a second for half a minute. The diagnostics
// log names every value written late and every value given up.
void RetryRegistryWriteLater(const std::u16string& key_path, const std::u16string& name,
                             const std::u16string& text);

// The values handed over and not written yet, as "key\name", oldest first.
// Any thread.
std::vector<std::string> PendingRegistryWrites();
