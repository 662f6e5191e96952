#pragma once

// Readings of the window that tests compare as a whole.

#include "bindings/headless/HeadlessToolkit.h"
#include "ui/Form1.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace spindl::test {

// The state of controls by name: "on" or "off" for a button (enabled) and a
// timer (running); "shown: CAPTION" or "hidden" for a label.
using States = std::map<std::string, std::string>;

// Every button and timer, and the status and mode labels.
States states(const Form1& form);
// What start-up leaves: stopped, the refresh running, no mode.
States afterStartUp();
// `base` with the entries of `changes` replaced; a name `base` lacks fails
// the test.
States with(States base, const States& changes);

// The cells shown; a cell whose box and label disagree fails the test.
std::vector<int> shownCells(const Form1& form);
// The cells whose digits are red.
std::vector<int> redCells(const Form1& form);
// Cells 0 to n - 1.
std::vector<int> firstCells(int n);

// Positions 1 to `count` of a program or shuffle list.
std::vector<int> entries(const PlayerState::TrackList& list, int count);

// The error reports among the boxes shown so far.
std::size_t errorBoxes(const HeadlessToolkit& toolkit);

} // namespace spindl::test
