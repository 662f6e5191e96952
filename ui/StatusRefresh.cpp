#include "ui/Form1.h"

namespace spindl {

void Form1::Timer1_Timer() {}

} // namespace spindl
