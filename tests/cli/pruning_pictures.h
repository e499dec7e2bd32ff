// Pictures the pruning's tests share.
#pragma once

#include <string>
#include <vector>

namespace ostrelo::test {

// A ring with two spurs below it: pruned, the ring alone is left.
inline const std::vector<std::string> kRingWithSpurs = {
    "...........",
    "..#######..",
    "..#.....#..",
    "..#.....#..",
    "..#######..",
    "....#..#...",
    ".......#...",
    "...........",
};

}  // namespace ostrelo::test
