/*
 * Prints in two passes: the header and all rows are measured first, then written with each cell
 * padded to its column's width. The header alone sets the number of columns.
 */
#include "bench/Table.h"

#include <algorithm>

namespace spindl::bench {

namespace {

// UTF-8 characters: every byte but the continuation bytes.
std::size_t characters(const std::string& text)
{
    // "é" is the bytes C3 A9; A9 masked with C0 gives 80 and is passed over, so it counts as one.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

void Table::print(std::FILE* to) const
{
    std::vector<std::size_t> widths(header_.size(), 3);
    const auto measure = [&](const std::vector<std::string>& row) {
        // Cells beyond the header's last column are neither measured nor printed.
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], characters(row[i]));
    };
    measure(header_);
    for (const auto& row : rows_) measure(row);

    const auto line = [&](const std::vector<std::string>& row) {
        std::string text = "|";
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const std::string cell = i < row.size() ? row[i] : "";
            text += " " + cell + std::string(widths[i] - characters(cell), ' ') + " |";
        }
        std::fprintf(to, "%s\n", text.c_str());
    };
    line(header_);
    std::string rule = "|";
    // The 2 covers the spaces around each cell.
    for (std::size_t width : widths) rule += std::string(width + 2, '-') + "|";
    std::fprintf(to, "%s\n", rule.c_str());
    for (const auto& row : rows_) line(row);
}

} // namespace spindl::bench
