/*
 * Cuts a failing scenario down by running copies with some lines left out and keeping a cut only
 * when the same failure comes back. shrink works in rounds: it builds one candidate for each chunk
 * of droppable lines, hands the whole round to the caller's tryAll, and takes the first candidate
 * that still fails alike. Flags over the original lines record what is left, and join turns them
 * back into text.
 */
#include "tools/soak/Shrinker.h"

#include <algorithm>
#include <sstream>

namespace spindl::soak {

namespace {

// Looks at the first word alone, so leading blanks do not matter. A blank line gives an empty verb
// and may be dropped.
bool kept(const std::string& line)
{
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    return verb == "disc" || verb == "start";
}

std::string join(const std::vector<std::string>& lines, const std::vector<bool>& in)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (in[i]) text += lines[i] + "\n";
    return text;
}

} // namespace

std::string shrink(const std::string& scenario, const Finding& failure, const TryAll& tryAll, std::size_t maxTries)
{
    std::vector<std::string> lines;
    std::istringstream in(scenario);
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    std::vector<bool> keep(lines.size(), true);
    // The lines that may go, in order.
    std::vector<std::size_t> droppable;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!kept(lines[i])) droppable.push_back(i);

    std::size_t chunks = 2;
    std::size_t tries = 0;
    while (!droppable.empty() && tries < maxTries) {
        chunks = std::min(chunks, droppable.size());
        // Candidate k leaves out chunk k.
        std::vector<std::string> candidates;
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        for (std::size_t k = 0; k < chunks; ++k) {
            // These bounds cover each droppable line once, even when the division is uneven: 5
            // lines in 2 chunks give 0 to 2 and 2 to 5.
            const std::size_t from = droppable.size() * k / chunks;
            const std::size_t to = droppable.size() * (k + 1) / chunks;
            std::vector<bool> without = keep;
            for (std::size_t j = from; j < to; ++j) without[droppable[j]] = false;
            candidates.push_back(join(lines, without));
            ranges.emplace_back(from, to);
        }
        tries += candidates.size();
        const std::vector<Outcome> outcomes = tryAll(candidates);
        const auto same = std::find_if(outcomes.begin(), outcomes.end(), [&](const Outcome& o) {
            return o && o->check == failure.check && o->handler == failure.handler;
        });
        if (same != outcomes.end()) {
            const auto [from, to] = ranges[static_cast<std::size_t>(same - outcomes.begin())];
            for (std::size_t j = from; j < to; ++j) keep[droppable[j]] = false;
            droppable.erase(droppable.begin() + static_cast<std::ptrdiff_t>(from),
                            droppable.begin() + static_cast<std::ptrdiff_t>(to));
            // One chunk is gone, so one chunk fewer keeps their size: 8 lines in 4 chunks become 6
            // lines in 3.
            chunks = std::max<std::size_t>(chunks - 1, 2);
            continue;
        }
        if (chunks >= droppable.size()) break; // no single line can go
        chunks *= 2;
    }
    return join(lines, keep);
}

} // namespace spindl::soak
