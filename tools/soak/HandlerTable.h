#pragma once

#include <string_view>
#include <vector>

namespace spindl::soak {

// What the soak knows of each event handler of the window: the device
// commands it sends, in order, whether it reports a failure of each (one
// error box) or ignores it, and what kind of wait it may hold.

// One command of a handler's run.
struct CommandStep {
    // The command text; ending in '*', any command that starts so; "*"
    // alone, any command.
    std::string_view pattern;
    bool reported = true;  // a failure shows one error box; false: ignored
    bool optional = false; // a branch that may not be taken
    bool repeats = false;  // may come again and again (a poll)
    // The door's wait: once it has lasted its bound, one error box after a
    // poll answered "not ready" ends it.
    bool doorBound = false;
    // Steps of one group (a number other than 0, its own for each place a
    // procedure is spliced in) show at most `maxReports` boxes in all per
    // run of their handler: for a stop action that reports at most one
    // failure per run, give its steps one group and maxReports 1.
    int group = 0;
    int maxReports = 0;
};

// How long a handler may run on simulated time (docs/TESTING.md gives
// the bounds).
enum class Wait {
    none,   // never waits: the short bound of every handler
    door,   // polls until the drive settles, up to the door bound
    search, // lets events through until the drive stops
    repeat, // the A-B loop: passes until the third click
};

struct HandlerRule {
    std::string_view name; // as the window names it: "Command8_MouseDown", "lbl1_Click"
    Wait wait = Wait::none;
    std::vector<CommandStep> steps;
};

using HandlerTable = std::vector<HandlerRule>;

// The program's handlers, as its failure table and waits say.
const HandlerTable& programHandlers();

// The rule for `name`, or null.
const HandlerRule* findHandler(const HandlerTable& table, std::string_view name);

// True when `command` fits `pattern` (see CommandStep::pattern).
bool fits(std::string_view pattern, std::string_view command);

} // namespace spindl::soak
