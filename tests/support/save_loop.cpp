// Saves the same large chart into output/ of the working folder over and over until it is
// killed, so a test can signal it at any point of a save. Signals keep their default action:
// the process dies wherever it is, the harshest case.
//   corvale_save_loop
#include <cstdio>
#include <string>
#include <vector>

#include "outputf/outputf.h"
#include "support/save_loop.h"

int main() {
  const auto grid = savelooptest::Grid();
  std::string path, error;
  for (;;) {
    if (!outputf::MakeOutputCsv(grid, savelooptest::Name, &path, &error)) return 1;
  }
}
