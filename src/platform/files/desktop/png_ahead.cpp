// Decoding ahead on a worker thread. The main thread spends its first hundred milliseconds or so
// loading the GL driver and talking to the window system; a second core is idle meanwhile, and
// the logo alone takes tens of milliseconds to inflate.
#include <functional>
#include <future>
#include <map>
#include <mutex>

#include "platform/files/png.h"

namespace platform {

namespace {

struct Decoded {
  bool ok = false;
  Pixels pixels;
  std::string error;
};

std::mutex pendingLock;
std::map<std::string, std::future<Decoded>> pending;

}  // namespace

void StartDecodeAhead(const std::string& key, std::function<bool(Pixels*, std::string*)> work) {
  std::lock_guard<std::mutex> hold(pendingLock);
  if (pending.count(key)) return;
  pending.emplace(key, std::async(std::launch::async, [work = std::move(work)] {
                    Decoded d;
                    d.ok = work(&d.pixels, &d.error);
                    return d;
                  }));
}

bool TakeDecodedAhead(const std::string& key, Pixels* out, std::string* error, bool* ok) {
  std::future<Decoded> work;
  {
    std::lock_guard<std::mutex> hold(pendingLock);
    auto it = pending.find(key);
    if (it == pending.end()) return false;
    work = std::move(it->second);
    pending.erase(it);
  }
  Decoded d = work.get();
  *ok = d.ok;
  if (d.ok) {
    *out = std::move(d.pixels);
  } else {
    *error = std::move(d.error);
  }
  return true;
}

}  // namespace platform
