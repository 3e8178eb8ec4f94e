#include "loadnames/loadnames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace {

// Every test works in a fresh folder of its own.
class RosterFiles : public testsupport::ScratchFolder {
 protected:
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
};

using Names = std::vector<std::string>;
const std::string kBom = "\xEF\xBB\xBF";

TEST_F(RosterFiles, OffersEntriesNamedTxtOrCsvInByteOrder) {
  ASSERT_EQ(mkdir("data", 0777), 0);
  EXPECT_EQ(loadnames::SearchFiles(), Names{});

  for (const char* name : {"b.csv", "Class.TXT", "names.text", "a.txt.bak", "x.csv.old", "B.txt", "1.txt",
                           "\xE6\x97\xA5\xE6\x9C\xAC.txt", "notes.md"}) {
    Write(std::string("data/") + name, "A\n");
  }
  ASSERT_EQ(mkdir("data/old.csv", 0777), 0);
  EXPECT_EQ(loadnames::SearchFiles(),
            (Names{"1.txt", "B.txt", "a.txt.bak", "b.csv", "old.csv", "x.csv.old", "\xE6\x97\xA5\xE6\x9C\xAC.txt"}));
}

TEST_F(RosterFiles, MissingDataFolderIsFatal) {
  EXPECT_EXIT(loadnames::SearchFiles(), ::testing::ExitedWithCode(1),
              "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} .*data");
}

TEST_F(RosterFiles, ReadsLinesByTheRosterRules) {
  const std::string longName(100000, 'n');
  // A CR LF that straddles the reader's 64 KiB chunks.
  const std::string edge(65535, 'e');
  struct Case {
    const char* what;
    std::string bytes;
    Names names;
  } cases[] = {
      {"empty file", "", {}},
      {"final LF adds nothing", "A\n", {"A"}},
      {"no final LF", "A\nB", {"A", "B"}},
      {"empty line is a student", "A\n\nB\n", {"A", "", "B"}},
      {"mark and CR LF", kBom + "A\r\nB\r\n", {"A", "B"}},
      {"CR CR LF keeps one CR", "A\r\r\nB\n", {"A\r", "B"}},
      {"inner CR stays", "A\rB\n", {"A\rB"}},
      {"only the first mark goes", kBom + kBom + "A\nx" + kBom + "y\n", {kBom + "A", "xy"}},
      {"CSV line is one name", "a,\"b\",c\n", {"a,\"b\",c"}},
      {"long line read whole", "A\n" + longName + "\nB\n", {"A", longName, "B"}},
      {"CR LF across chunks", edge + "\r\nB\r\n", {edge, "B"}},
  };
  ASSERT_EQ(mkdir("data", 0777), 0);
  for (const Case& c : cases) {
    Write("data/r.txt", c.bytes);
    Names got{"stale"};
    loadnames::SearchNames("data/r.txt", got);
    EXPECT_EQ(got, c.names) << c.what;
  }
}

TEST_F(RosterFiles, FolderNamedLikeARosterGivesAnEmptyRoster) {
  ASSERT_EQ(mkdir("data", 0777), 0);
  ASSERT_EQ(mkdir("data/old.csv", 0777), 0);
  Names got{"stale"};
  loadnames::SearchNames("data/old.csv", got);
  EXPECT_EQ(got, Names{});
}

TEST_F(RosterFiles, RosterThatCannotBeOpenedEndsWithStatus2) {
  ASSERT_EQ(mkdir("data", 0777), 0);
  Names got;
  EXPECT_EXIT(loadnames::SearchNames("data/gone.txt", got), ::testing::ExitedWithCode(2), "data/gone.txt");
}

}  // namespace
