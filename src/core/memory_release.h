#pragma once

namespace hc {

// A workstation open all day opens and closes screens by the hundred. The C library keeps what
// they freed for reuse, counted as the program's own; these two hand it back to the system. The
// C library's part does nothing where it has no such calls.

// Large blocks (pictures, glyph caches, a screen's text layouts) get pages of their own, which go
// back to the system as soon as they are freed. Called once at start, before the application.
void returnLargeBlocksWhenFreed();

// Hands back what closed screens and dialogs freed, a second after the doctor moved on; calls
// within that second share one release. The shared pixmap cache is emptied first: it keeps the
// drawn icons and styled parts of widgets long gone, under keys no one asks for again, until it
// is full (10 MB), so it grew with every screen visited.
void releaseFreedMemorySoon();

} // namespace hc
