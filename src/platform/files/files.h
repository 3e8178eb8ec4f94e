#pragma once
// Files of the working directory.
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The entry names of a folder (files and folders, without "." and ".."), sorted by their bytes.
bool ListDir(const std::string& dir, std::vector<std::string>* names, std::string* error);
bool ReadWholeFile(const std::string& path, std::string* out, std::string* error);
// Creates the folder if missing; true when it exists afterwards.
bool EnsureDir(const std::string& dir, std::string* error);
// Creates a new file at `path` holding `data`, never replacing a file already there. The bytes go
// to a temporary file in the same folder and are flushed to disk; only then is the file given its
// name, which fails if the name exists by then (*taken is set, so the caller can pick another);
// last the folder is flushed, so a file reported written survives a power cut. On any failure
// nothing is left under `path`.
bool WriteNewFile(const std::string& path, const std::string& data, bool* taken, std::string* error);

// Writes `path` whole, replacing any file of that name: the bytes go to a temporary file beside
// it, which is then renamed over it, so a reader sees the old file or the new one, never half.
bool ReplaceFile(const std::string& path, const std::string& data, std::string* error);

struct NewFile {
  std::string path;
  std::string data;
};
// Creates several new files as WriteNewFile creates one, all of them or none: every file is
// written and flushed before any is named, and should one name be taken (*taken) or fail, the
// files named before it are removed again.
bool WriteNewFiles(const std::vector<NewFile>& files, bool* taken, std::string* error);

// For tests: called with the final path right before a written file is given its name, to let
// another writer take that name first. Empty by default.
void SetBeforeNamingHook(std::function<void(const std::string& path)> hook);

// Removes a file; true when it is gone afterwards (also when it was never there).
bool RemoveFile(const std::string& path, std::string* error);
// Hands a file the program has just saved over to the user. On the desktop it already sits in
// the user's folder and there is nothing to do; in the browser the user gets it as a download,
// and its name is kept so later files count on from it. False with *error when the browser
// refuses; the caller may offer to try again.
bool HandOverFile(const std::string& path, std::string* error);

// The folders of the teacher's own files, named once at start-up by the modules that own them:
// `rosters` is read, `charts` written, both in the working directory. On the desktop they are
// plain folders and there is nothing to do; the browser lays into them what it kept from earlier
// visits and from then on keeps what is put there.
void OpenTeacherFolders(const std::string& rosters, const std::string& charts);

// Reads a file line by line, however long the lines are. A line ends at LF; one CR right before
// the LF is dropped, any other CR stays. The last line counts without a final LF.
class LineReader {
 public:
  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  // Opening can fail (missing file, no permission); a folder opens but fails at the first read.
  bool Open(const std::string& path, std::string* error);
  // The next line; false at the end of the file or at a read error (see ReadError). A line cut
  // short by a read error is not returned.
  bool Next(std::string* line);
  // The text of the read error that ended the reading, empty when it ended at the end of the file.
  const std::string& ReadError() const { return readError_; }
  void Close();

 private:
  bool Fill();

  int fd_ = -1;
  bool eof_ = false;
  std::string buffer_;
  size_t start_ = 0;
  std::string readError_;
};

}  // namespace platform
