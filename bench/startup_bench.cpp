// Start-up time and peak memory of the program against the floor (a bare SDL + GL window).
// Each probe is started 10 times as a new process, the two in turns; it writes one byte to a pipe once its first
// frame is presented. Reported: the median time from fork to that byte, and the median of the
// processes' peak resident memory (from wait4).
//
//   startup_bench <bare_window> <corvale_firstframe> [runs]
// Run it where a window can open (Xvfb); the working folder must hold the logo.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Sample {
  double ms = 0;
  double peakMb = 0;
};

bool RunOnce(const char* program, Sample* out) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execl(program, program, fd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char byte = 0;
  const bool ready = read(fds[0], &byte, 1) == 1;
  const auto t1 = std::chrono::steady_clock::now();
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!ready || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s: no frame presented (status %d)\n", program, status);
    return false;
  }
  out->ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
  out->peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kB
  // The X server and the kernel are still tidying up after the process for a while; the next
  // start should not pay for that.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The two are started in turns, after one unmeasured start of each (which fills the file cache and
// Mesa's shader cache): a machine that is busier for a while then slows both alike, rather than
// whichever happened to be measured at that moment.
bool MeasureInTurns(const char* bare, const char* program, int runs, Sample* bareMedian, Sample* programMedian) {
  Sample warm;
  if (!RunOnce(bare, &warm) || !RunOnce(program, &warm)) return false;
  std::vector<double> bareTimes, barePeaks, programTimes, programPeaks;
  for (int i = 0; i < runs; ++i) {
    Sample b, p;
    if (!RunOnce(bare, &b) || !RunOnce(program, &p)) return false;
    bareTimes.push_back(b.ms);
    barePeaks.push_back(b.peakMb);
    programTimes.push_back(p.ms);
    programPeaks.push_back(p.peakMb);
  }
  *bareMedian = {Median(bareTimes), Median(barePeaks)};
  *programMedian = {Median(programTimes), Median(programPeaks)};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <bare_window> <corvale_firstframe> [runs]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
  Sample bare, program;
  if (!MeasureInTurns(argv[1], argv[2], runs, &bare, &program)) return 1;
  const double bareMs = bare.ms, bareMb = bare.peakMb, progMs = program.ms, progMb = program.peakMb;
  std::printf("\nStart-up to the first presented frame (median of %d) and peak resident memory\n\n", runs);
  std::printf("| %-22s | %9s | %12s |\n", "", "start ms", "peak RSS MB");
  std::printf("|------------------------|-----------|--------------|\n");
  std::printf("| %-22s | %9.0f | %12.1f |\n", "bare SDL + GL window", bareMs, bareMb);
  std::printf("| %-22s | %9.0f | %12.1f |\n", "corvale", progMs, progMb);
  std::printf("| %-22s | %8.0f%% | %+12.1f |\n", "corvale over the floor", (progMs / bareMs - 1) * 100,
              progMb - bareMb);
  return 0;
}
