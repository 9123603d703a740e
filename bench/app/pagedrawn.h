#pragma once

// What the start-up programs paired by startup_pair.py agree on.

namespace pevo::bench {

// How long a start-up program goes on after the notice page's load event:
// time enough for the page's first frames. Ending at the load event itself,
// a bare view often went before drawing the page at all, sparing the frame
// buffers that a window showing the page holds.
constexpr int kPageDrawnMs = 400;

} // namespace pevo::bench
