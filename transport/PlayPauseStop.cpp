#include "ui/Form1.h"

namespace spindl {

void Form1::Command1_Click() {}
void Form1::Command2_Click() {}
void Form1::Command5_Click() {}
void Form1::Command11_Click() {}

} // namespace spindl
