/*
 * Shows one fixed error text, whichever command failed.
 */
#include "device/ErrorReport.h"
#include "ui/Form1.h"

namespace spindl {

void Form1::Doink()
{
    // showMessage raises modalDepth_, so ticks due meanwhile are dropped.
    showMessage(errorReportTitle, errorReportText);
}

} // namespace spindl
