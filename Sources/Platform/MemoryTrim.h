// Gives the memory the allocator keeps after a large release back to the system, once the
// application is idle, with the buffers the JSON parsers kept for their largest text.
#pragma once

namespace tarnu::MemoryTrim {

// How long the application is left alone before the trim runs, in milliseconds.
inline constexpr int kQuietMs = 3000;

// Asks for one trim once the application has been left alone for a moment; asks made before it
// runs share it. Call on the main thread after letting go of something large (an idea's body and
// blocks). Without glibc's allocator it does nothing.
void soon();

// How many trims have run.
int count();

} // namespace tarnu::MemoryTrim
