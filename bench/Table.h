#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace spindl::bench {

// A Markdown table, its columns padded to their widest cell (counted in
// characters, not bytes), so it reads in a terminal and pastes into a
// docs/COST.md as it is.
class Table {
public:
    explicit Table(std::vector<std::string> header) : header_(std::move(header)) {}
    // A row; missing cells are left empty.
    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
    void print(std::FILE* to) const;

private:
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
};

} // namespace spindl::bench
