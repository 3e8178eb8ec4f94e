// The program's own start-up, exactly as main.cpp runs it, ending once the first frame has been
// presented: startup_bench times it against bare_window.
//
//   corvale_firstframe <fd>   writes one byte to fd once the first frame is presented
#include <unistd.h>

#include <cstdlib>

#include "mainlottery/mainlottery.h"
#include "platform/window/window.h"
#include "platform/gpu/gpu.h"
#include "startup.h"

namespace {

class FirstFrame : public platform::Game {
 public:
  FirstFrame(mainlottery::Data* data, int fd) : data_(data), fd_(fd) {}
  void Update() override { data_->UpdateL(); }
  void Draw(platform::Image* screen) override { data_->DrawL(screen); }
  void Presented() override {
    platform::FinishGpu();
    const char ready = 1;
    if (fd_ >= 0 && write(fd_, &ready, 1) != 1) std::exit(1);
    platform::RequestQuit();
  }

 private:
  mainlottery::Data* data_;
  int fd_;
};

}  // namespace

int main(int argc, char** argv) {
  const int fd = argc > 1 ? std::atoi(argv[1]) : -1;
  entry::InitModules();
  static mainlottery::Data data;
  FirstFrame game(&data, fd);
  entry::Prepare(&data);
  platform::Run(game);
  entry::Shutdown();
  return 0;
}
