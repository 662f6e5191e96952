#include "ui/Form1.h"

namespace spindl {

void Form1::Command6_Click() {}
void Form1::Command7_Click() {}

} // namespace spindl
