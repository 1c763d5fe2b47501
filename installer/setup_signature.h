#pragma once

#include <string>

// The downloaded setup runs with the user's rights, so it must carry the
// Authenticode signature of the publisher pinned in this executable ("PUBLISHER"
// 139). True when it does. Otherwise the file is deleted at once, the reason
// goes to the diagnostics log, and the answer is false; an executable without
// a pinned publisher accepts nothing.
bool AcceptSetupSignature(const std::u16string& path);
