#pragma once

namespace spindl::bench {

// Closes every message box of the application as soon as it is shown, as a
// user who clicks OK at once would: an event filter on the whole
// application, so the code that shows the box is left as it is. Call it once
// the application exists.
void closeMessageBoxesWhenShown();

} // namespace spindl::bench
