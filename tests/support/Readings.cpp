/*
 * Turns the window's controls into plain maps and vectors, so that a test can compare a whole
 * reading with one expected value. What states() returns has the same keys as afterStartUp(), and
 * with() adjusts that baseline for what an action should change. The cell readings list zero-based
 * cell numbers in ascending order, the form firstCells() builds. Nothing is kept between calls.
 */
#include "tests/support/Readings.h"

#include <gtest/gtest.h>

namespace spindl::test {

States states(const Form1& form)
{
    States result;
    for (const CommandButton* button : {&form.Command1, &form.Command2, &form.Command3, &form.Command4, &form.Command5,
                                        &form.Command6, &form.Command7, &form.Command8, &form.Command9, &form.Command10,
                                        &form.Command11, &form.cmd_rand, &form.cmd_shuf, &form.cmd_prog, &form.cmd_rep})
        result[button->name()] = button->enabled() ? "on" : "off";
    for (const Timer* timer : {&form.Timer1, &form.Timer2, &form.Timer3, &form.ShuffleTimer})
        result[timer->name()] = timer->enabled() ? "on" : "off";
    // A caption enters the reading only while its label is visible, so a changed caption on a
    // hidden label makes no difference.
    for (const Label* label :
         {&form.lblds, &form.lbldoor, &form.lbl_rand, &form.lbl_shuf, &form.lbl_prog, &form.lbl_cue, &form.lbl_rep})
        result[label->name()] = label->visible() ? "shown: " + label->caption() : "hidden";
    return result;
}

States afterStartUp()
{
    return {
        {"Command1", "on"},      {"Command2", "off"},
        {"Command3", "off"},     {"Command4", "on"},
        {"Command5", "on"},      {"Command6", "on"},
        {"Command7", "on"},      {"Command8", "off"},
        {"Command9", "off"},     {"Command10", "on"},
        {"Command11", "on"},     {"cmd_rand", "on"},
        {"cmd_shuf", "on"},      {"cmd_prog", "on"},
        {"cmd_rep", "on"},       {"Timer1", "on"},
        {"Timer2", "off"},       {"Timer3", "off"},
        {"ShuffleTimer", "off"}, {"lblds", "shown: Disk Status: Stopped"},
        {"lbldoor", "hidden"},   {"lbl_rand", "hidden"},
        {"lbl_shuf", "hidden"},  {"lbl_prog", "hidden"},
        {"lbl_cue", "hidden"},   {"lbl_rep", "hidden"},
    };
}

States with(States base, const States& changes)
{
    for (const auto& [name, state] : changes) {
        const auto entry = base.find(name);
        // An unknown name is reported and skipped rather than inserted; the remaining changes
        // still apply.
        if (entry == base.end()) {
            ADD_FAILURE() << "no state named " << name;
            continue;
        }
        entry->second = state;
    }
    return base;
}

std::vector<int> shownCells(const Form1& form)
{
    std::vector<int> shown;
    for (int cell = 0; cell < Form1::trackCells; ++cell) {
        const bool box = form.Picture1[cell].visible();
        // A mismatch is recorded without ending the loop, and the box alone decides whether the
        // cell is listed.
        EXPECT_EQ(form.lbl1[cell].visible(), box) << "cell " << cell;
        if (box) shown.push_back(cell);
    }
    return shown;
}

// Visibility is not consulted: a hidden cell with red digits is listed too.
std::vector<int> redCells(const Form1& form)
{
    std::vector<int> red;
    for (int cell = 0; cell < Form1::trackCells; ++cell)
        if (form.lbl1[cell].foreColor() == colors::red) red.push_back(cell);
    return red;
}

std::vector<int> firstCells(int n)
{
    std::vector<int> cells;
    for (int cell = 0; cell < n; ++cell) cells.push_back(cell);
    return cells;
}

// Slot 0 is passed over: a `count` of 3 reads list[1], list[2] and list[3], so `count` must stay
// below the list's size.
std::vector<int> entries(const PlayerState::TrackList& list, int count)
{
    std::vector<int> found;
    for (int position = 1; position <= count; ++position) found.push_back(list[static_cast<std::size_t>(position)]);
    return found;
}

std::size_t errorBoxes(const HeadlessToolkit& toolkit)
{
    std::size_t count = 0;
    // Each comparison adds 1 or 0; title and text must both match exactly.
    for (const auto& box : toolkit.messageBoxes()) count += box.title == "Error" && box.text == "Something is Wrong.";
    return count;
}

} // namespace spindl::test
