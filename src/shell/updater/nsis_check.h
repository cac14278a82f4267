#pragma once

#include "shell/updater/byte_source.h"

namespace hc {

// The integrity check of an NSIS installer as its own stub performs it: find the header block in
// 512-byte steps from offset 512, check its flags and data length, and compare the CRC-32 of
// everything from offset 512 to the end of the data with the value stored after it.
bool nsisIntegrityHolds(ByteSource& file);

} // namespace hc
