#pragma once

#include <string>

// The machine's identifier: 32 upper-case hexadecimal digits made once per user
// from a random GUID and kept in the registry value "UniqueId" of the
// application key; a stored value of 32 hexadecimal digits is used as it is,
// any other is replaced by a fresh identifier (and stored). Computed by the
// first call (start-up, UI thread) and unchanged for the life of the process.
// A value that cannot be stored is still used by this process.
std::u16string GetUniqueId();

// Forgets the identifier computed, so that the next call reads the store again.
// For tests, each of which starts with a store of its own.
void ForgetUniqueIdForTesting();
