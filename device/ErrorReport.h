#pragma once

namespace spindl {

// The one error report: every failed command looks the same to the user.
// The window shows it as a box (Form1::Doink).
inline constexpr const char* errorReportTitle = "Error";
inline constexpr const char* errorReportText = "Something is Wrong.";

} // namespace spindl
