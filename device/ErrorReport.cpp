#include "ui/Form1.h"

namespace spindl {

// The one error report: every failed command looks the same to the user.
void Form1::Doink()
{
    showMessage("Error", "Something is Wrong.");
}

} // namespace spindl
