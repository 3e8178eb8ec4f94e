#include <string>

#include "loadnames/loadnames.h"
#include "platform/files/files.h"

namespace loadnames {

bool AddRoster(const std::string& source, std::string* added, std::string* problem) {
  // Only the file's own name is used: whatever the path says, the copy stays inside data/.
  const size_t slash = source.find_last_of('/');
  const std::string base = slash == std::string::npos ? source : source.substr(slash + 1);
  if (!IsRosterName(base)) {
    *problem = (base.empty() ? source : base) + " は名簿ではありません（.txt .csv .tsv .xlsx のファイルを使えます）";
    return false;
  }
  std::string bytes, error;
  if (!platform::ReadWholeFile(source, &bytes, &error)) {
    *problem = base + " を読めません（" + error + "）";
    return false;
  }
  const size_t dot = base.rfind('.');
  const std::string stem = base.substr(0, dot), ext = base.substr(dot);
  // A list of the same name stays as it is: the new one gets a number.
  for (int n = 1; n < 1000; ++n) {
    const std::string name = n == 1 ? base : stem + " (" + std::to_string(n) + ")" + ext;
    bool taken = false;
    if (platform::WriteNewFile(RosterPath(name), bytes, &taken, &error)) {
      *added = name;
      return true;
    }
    if (!taken) {
      *problem = base + " を " + std::string(kFolder) + " に保存できません（" + error + "）";
      return false;
    }
  }
  *problem = base + " と同じ名前の名簿が多すぎます";
  return false;
}

}  // namespace loadnames
