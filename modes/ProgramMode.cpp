#include "ui/Form1.h"

namespace spindl {

void Form1::cmd_prog_Click() {}
void Form1::Timer3_Timer() {}
void Form1::selectProgramTrack(int) {}

} // namespace spindl
