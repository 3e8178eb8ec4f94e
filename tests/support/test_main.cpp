// The main of every test program: runs the tests, then releases what they started the same way
// the program does at exit, so the sanitizer build can check that nothing leaks.
#include <gtest/gtest.h>

#include "startup.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  entry::Shutdown();
  return failed;
}
