// The parsers JSON::parse reads text with, one per thread.
#pragma once

namespace tarnu::json {

// Each thread's parser keeps the buffers its largest text needed (up to 16 MiB), so that the next
// text of the kind parses without allocating. Gives them back, from any thread; a parser at work
// keeps its own. For the application's idle trim.
void releaseParserBuffers();

} // namespace tarnu::json
