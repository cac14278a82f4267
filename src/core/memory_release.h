#pragma once

namespace hc {

// A workstation open all day opens and closes screens by the hundred. The C library keeps what
// they freed for reuse, counted as the program's own; these two hand it back to the system. Both
// do nothing where the C library has no such calls.

// Large blocks (pictures, glyph caches, a screen's text layouts) get pages of their own, which go
// back to the system as soon as they are freed. Called once at start, before the application.
void returnLargeBlocksWhenFreed();

// Hands back what closed screens and dialogs freed, a second after the doctor moved on; calls
// within that second share one release.
void releaseFreedMemorySoon();

} // namespace hc
