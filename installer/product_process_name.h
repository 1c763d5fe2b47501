#pragma once

#include <string>

// The process name of a running product, as the installer counts and ends
// copies of it before the setup runs: "lumora.exe", or the plain file name in
// LUMORA_PRODUCT_PROCESS, so that test runs sharing a machine each watch a
// product of their own. A value that is empty, longer than a file name may be,
// or holds a path separator or control character is ignored.
std::string ProductProcessName();
