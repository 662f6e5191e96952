#include "ui/Form1.h"

namespace spindl {

void Form1::Command10_Click() {}
void Form1::Command4_MouseDown() {}
void Form1::Command4_Click() {}
void Form1::Command3_MouseDown() {}
void Form1::Command3_Click() {}

} // namespace spindl
