#include "ui/Form1.h"

namespace spindl {

void Form1::cmd_shuf_Click() {}
void Form1::ShuffleTimer_Timer() {}

} // namespace spindl
