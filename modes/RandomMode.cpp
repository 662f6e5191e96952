#include "ui/Form1.h"

namespace spindl {

void Form1::cmd_rand_Click() {}
void Form1::Timer2_Timer() {}

} // namespace spindl
