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

// What a spreadsheet in Japan saves by default: code page 932 with CR LF line ends.
const std::string kSjisRoster =
    "\x8D\xB2\x93\xA1 \x91\xBE\x98\x59\r\n"   // 佐藤 太郎
    "\xFB\xFC\x8B\xB4 \x89\xD4\x8E\x71\r\n"   // 髙橋 花子 (髙 is an IBM extension)
    "\x95\x5C\x83\x5C\r\n"                       // 表ソ: second bytes that are ASCII backslashes
    "\x81\x60\x81\x7C\x87\x40\r\n"             // ～－①, the characters the variants disagree on
    "\xBB\xC4\xB3\r\n";                          // ｻﾄｳ in half-width katakana

TEST(DecodeText, KeepsUtf8AndDecodesCodePage932) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"empty", "", ""},
      {"ASCII", "Sato,1\r\n", "Sato,1\r\n"},
      {"UTF-8 with its mark", kBom + "佐藤\r\n高橋\n", kBom + "佐藤\r\n高橋\n"},
      // Every byte of these UTF-8 names would also decode as CP932: validity decides first.
      {"UTF-8 that is also CP932", "日本語\n", "日本語\n"},
      {"four-byte UTF-8", "\xF0\x9F\x8C\xB8", "\xF0\x9F\x8C\xB8"},
      {"Shift_JIS roster", kSjisRoster,
       "佐藤 太郎\r\n髙橋 花子\r\n表ソ\r\n\uFF5E\uFF0D\u2460\r\nｻﾄｳ\r\n"},
      {"unmappable byte stays", "\x93\xFA\x80\x96\x7B", "日\x80本"},
      {"lead byte cut off at the end stays", "\x93\xFA\x93", "日\x93"},
      {"bad second byte: only the lead byte stays", "\x85@A", "\x85@A"},
      // An overlong form is not UTF-8, so it is read as CP932 (two half-width katakana).
      {"overlong slash", "\xC0\xAF", "ﾀｯ"},
  };
  for (const Case& c : cases) EXPECT_EQ(loadnames::DecodeText(c.bytes), c.text) << c.what;
}

TEST_F(RosterFiles, ShiftJisRosterReadsAsUtf8Names) {
  ASSERT_EQ(mkdir("data", 0777), 0);
  Write("data/class.csv", kSjisRoster);
  Names got;
  loadnames::SearchNames("data/class.csv", got);
  EXPECT_EQ(got, (Names{"佐藤 太郎", "髙橋 花子", "表ソ", "～－①", "ｻﾄｳ"}));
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
