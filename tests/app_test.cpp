// The real program, started as a teacher would start it, in a scratch working folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status = -1;  // exit status, or -1 when killed by a signal
  std::string err;
};

// Starts build/corvale in `dir` with `arg` (if any); sends SIGTERM after `termAfterMs` if it is
// still running.
Outcome Start(const fs::path& dir, int termAfterMs, const char* arg = nullptr) {
  fs::path errFile = dir / "stderr.txt";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    FILE* f = freopen(errFile.c_str(), "w", stderr);
    (void)f;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(CORVALE_BINARY, CORVALE_BINARY, arg, static_cast<char*>(nullptr));
    _exit(127);
  }
  Outcome r;
  int status = 0;
  for (int waited = 0; waited < termAfterMs; waited += 20) {
    if (waitpid(pid, &status, WNOHANG) == pid) goto done;
    usleep(20000);
  }
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
done:
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errFile);
  std::stringstream ss;
  ss << in.rdbuf();
  r.err = ss.str();
  return r;
}

}  // namespace

TEST(Program, MissingLogoEndsWithStatusOneAndADatedLine) {
  testsupport::ScratchDir scratch("app");
  const fs::path& dir = scratch.path();
  Outcome r = Start(dir, 20000);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(std::regex_search(r.err, std::regex(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} .*tovalo_app_logo\.png)")))
      << r.err;
}

TEST(Program, RunsAndEndsWithStatusZeroOnTerminate) {
  testsupport::ScratchDir scratch("app");
  const fs::path& dir = scratch.path();
  fs::copy_file(fs::path(CORVALE_SOURCE_DIR) / "classroom/tovalo_app_logo.png", dir / "tovalo_app_logo.png");
  fs::create_directory(dir / "data");
  Outcome r = Start(dir, 3000);
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Program, UnknownOptionPrintsUsageAndEndsWithStatusTwoBeforeStarting) {
  // No logo here: the option is refused before start-up would stop at the missing logo.
  testsupport::ScratchDir scratch("app");
  const fs::path& dir = scratch.path();
  for (const char* arg : {"--fulscreen", "fullscreen", "-f"}) {
    Outcome r = Start(dir, 20000, arg);
    EXPECT_EQ(r.status, 2) << arg;
    EXPECT_NE(r.err.find(std::string("unknown option ") + arg), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: corvale [--fullscreen]"), std::string::npos) << r.err;
  }
}

TEST(Program, FullscreenOptionRunsWithoutAScreenToFill) {
  // The offscreen driver has no desktop; the option must still start the program normally.
  testsupport::ScratchDir scratch("app");
  const fs::path& dir = scratch.path();
  fs::copy_file(fs::path(CORVALE_SOURCE_DIR) / "classroom/tovalo_app_logo.png", dir / "tovalo_app_logo.png");
  fs::create_directory(dir / "data");
  Outcome r = Start(dir, 3000, "--fullscreen");
  EXPECT_EQ(r.status, 0) << r.err;
}
