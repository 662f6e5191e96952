#include "ui/Form1.h"

namespace spindl {

void Form1::Command8_MouseDown() {}
void Form1::Command8_MouseUp() {}
void Form1::Command9_MouseDown() {}
void Form1::Command9_MouseUp() {}

} // namespace spindl
