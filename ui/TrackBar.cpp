#include "ui/Form1.h"

namespace spindl {

void Form1::SetTrackDisplay(std::string_view) {}
void Form1::GoToTrack(int) {}
void Form1::lbl1_Click(int) {}

} // namespace spindl
