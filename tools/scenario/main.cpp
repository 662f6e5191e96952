// spindl-scenario: runs a scenario file on a whole headless player and
// prints its transcript. Usage: spindl-scenario FILE (or - for stdin).
#include "tools/scenario/Scenario.h"

#include <fstream>
#include <iostream>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: spindl-scenario FILE   (FILE may be - for standard input)\n";
        return 2;
    }
    const std::string_view path = argv[1];
    std::ifstream file;
    if (path != "-") {
        file.open(argv[1]);
        if (!file) {
            std::cerr << "spindl-scenario: cannot read " << path << '\n';
            return 2;
        }
    }
    try {
        spindl::runScenario(path == "-" ? std::cin : file, std::cout);
    } catch (const spindl::ScenarioError& error) {
        std::cout.flush();
        std::cerr << "spindl-scenario: " << path << ": " << error.what() << '\n';
        return 2;
    }
    return 0;
}
