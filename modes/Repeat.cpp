#include "ui/Form1.h"

namespace spindl {

void Form1::cmd_rep_Click() {}

} // namespace spindl
