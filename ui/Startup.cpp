#include "ui/Form1.h"

namespace spindl {

void Form1::Form_Load() {}

} // namespace spindl
