#pragma once
// The chart the save loop writes, shared with the test that checks what it left behind.
#include <cstdint>
#include <string>
#include <vector>

namespace savelooptest {

// A full 20 x 20 room with a few desks switched off: about 60 kB, so a save takes a while.
inline std::vector<std::vector<int64_t>> Grid() {
  std::vector<std::vector<int64_t>> grid(20, std::vector<int64_t>(20));
  for (int r = 0; r < 20; ++r) {
    for (int c = 0; c < 20; ++c) grid[r][c] = (r * 20 + c) % 37 == 0 ? -2 : r * 20 + c;
  }
  return grid;
}

inline std::string Name(int64_t code) {
  return "生徒" + std::to_string(code) + std::string(120, code % 2 ? 'a' : 'b');
}

}  // namespace savelooptest
