#include "platform/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <utility>

namespace platform {

namespace {

std::string SysError(const char* op, const std::string& path, int err) {
  return std::string(op) + " " + path + ": " + std::strerror(err);
}

bool WriteAll(int fd, const std::string& data, int* err) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool ListDir(const std::string& dir, std::vector<std::string>* names, std::string* error) {
  names->clear();
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) {
    *error = SysError("open", dir, errno);
    return false;
  }
  for (;;) {
    errno = 0;
    dirent* entry = ::readdir(d);
    if (entry == nullptr) {
      if (errno != 0) {
        *error = SysError("readdir", dir, errno);
        ::closedir(d);
        names->clear();
        return false;
      }
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names->emplace_back(entry->d_name);
  }
  ::closedir(d);
  // std::string compares as unsigned bytes, so UTF-8 names sort by code point.
  std::sort(names->begin(), names->end());
  return true;
}

bool ReadWholeFile(const std::string& path, std::string* out, std::string* error) {
  out->clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = SysError("open", path, errno);
    return false;
  }
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = SysError("read", path, errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out->append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool EnsureDir(const std::string& dir, std::string* error) {
  if (::mkdir(dir.c_str(), 0777) == 0) return true;
  int err = errno;
  struct stat st {};
  if (err == EEXIST && ::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    *error = SysError("mkdir", dir, ENOTDIR);
    return false;
  }
  *error = SysError("mkdir", dir, err);
  return false;
}

namespace {

std::function<void(const std::string&)>& BeforeNaming() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

// Gives the written temporary file its final name unless that name exists. A hard link cannot
// replace anything; filesystems without hard links (FAT on a USB stick) get a rename that
// refuses to replace instead. Returns 0 or the errno of the failure (EEXIST when taken).
int NameWithoutReplacing(const std::string& temp, const std::string& path) {
  if (::link(temp.c_str(), path.c_str()) == 0) {
    ::unlink(temp.c_str());
    return 0;
  }
  int err = errno;
  if (err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK) {
#ifdef __EMSCRIPTEN__
    // The browser's in-memory files have no hard links and no such rename. Nothing else writes
    // there while this runs (one thread, and the page stores the folder only between frames),
    // so looking first is as safe.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) return EEXIST;
    if (::rename(temp.c_str(), path.c_str()) == 0) return 0;
#else
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
#endif
    err = errno;
  }
  return err;
}

// Makes the folder's new entry durable; filesystems that cannot flush a folder say EINVAL.
int SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return err;
}

}  // namespace

void SetBeforeNamingHook(std::function<void(const std::string& path)> hook) { BeforeNaming() = std::move(hook); }

namespace {

// Writes `data` to a fresh temporary file beside `path` and flushes it; *temp is its name.
bool WriteTemporary(const std::string& path, const std::string& data, std::string* temp, std::string* error) {
  const std::string folder = FolderOf(path);
  static std::mt19937_64 names{std::random_device{}()};
  int fd = -1;
  // A fresh name each try; O_EXCL keeps us off anything already there. Mode 0666 lets the umask
  // decide, as for any file the user creates.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(names()));
    *temp = folder + "/.corvale-" + suffix + ".tmp";
    fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *error = SysError("create", path, errno);
    return false;
  }
  int err = 0;
  bool ok = WriteAll(fd, data, &err);
  if (ok && ::fsync(fd) != 0) {
    err = errno;
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temp->c_str());
    *error = SysError("write", path, err);
    return false;
  }
  return true;
}

}  // namespace

bool WriteNewFile(const std::string& path, const std::string& data, bool* taken, std::string* error) {
  return WriteNewFiles({{path, data}}, taken, error);
}

bool ReplaceFile(const std::string& path, const std::string& data, std::string* error) {
  std::string temp;
  if (!WriteTemporary(path, data, &temp, error)) return false;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    *error = SysError("rename", path, errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool WriteNewFiles(const std::vector<NewFile>& files, bool* taken, std::string* error) {
  *taken = false;
  // Every file is written before any is named, so a failed write leaves no name behind.
  std::vector<std::string> temps;
  auto dropTemporaries = [&temps] {
    for (const std::string& t : temps) ::unlink(t.c_str());
  };
  for (const NewFile& f : files) {
    std::string temp;
    if (!WriteTemporary(f.path, f.data, &temp, error)) {
      dropTemporaries();
      return false;
    }
    temps.push_back(temp);
  }
  // Named one after another; when one cannot be, those named before it go again.
  std::vector<std::string> named;
  auto dropNamed = [&named] {
    for (const std::string& n : named) ::unlink(n.c_str());
  };
  for (size_t i = 0; i < files.size(); ++i) {
    if (BeforeNaming()) BeforeNaming()(files[i].path);
    const int err = NameWithoutReplacing(temps[i], files[i].path);
    if (err != 0) {
      dropNamed();
      dropTemporaries();
      *taken = err == EEXIST;
      *error = SysError("create", files[i].path, err);
      return false;
    }
    named.push_back(files[i].path);
  }
  for (const NewFile& f : files) {
    const int err = SyncFolder(FolderOf(f.path));
    if (err != 0) {
      // Not known to be on disk: say so rather than report a chart that a power cut could take.
      dropNamed();
      *error = SysError("write", f.path, err);
      return false;
    }
  }
  return true;
}

bool RemoveFile(const std::string& path, std::string* error) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  *error = SysError("remove", path, errno);
  return false;
}

LineReader::~LineReader() { Close(); }

bool LineReader::Open(const std::string& path, std::string* error) {
  Close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    *error = SysError("open", path, errno);
    return false;
  }
  return true;
}

void LineReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  eof_ = false;
  buffer_.clear();
  start_ = 0;
  readError_.clear();
}

bool LineReader::Fill() {
  if (fd_ < 0 || eof_) return false;
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      readError_ = std::strerror(errno);
      eof_ = true;
      buffer_.clear();  // a line cut short by the error is not a name
      return false;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
  }
}

bool LineReader::Next(std::string* line) {
  size_t searchFrom = start_;
  for (;;) {
    size_t lf = buffer_.find('\n', searchFrom);
    if (lf != std::string::npos) {
      size_t end = lf;
      if (end > start_ && buffer_[end - 1] == '\r') --end;
      line->assign(buffer_, start_, end - start_);
      start_ = lf + 1;
      return true;
    }
    size_t scanned = buffer_.size() - start_;
    if (!Fill()) break;
    searchFrom = start_ + scanned;
  }
  if (start_ < buffer_.size()) {
    line->assign(buffer_, start_, std::string::npos);
    start_ = buffer_.size();
    return true;
  }
  return false;
}

}  // namespace platform
