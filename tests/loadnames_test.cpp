/*
 * Checks the way from a file in data/ to a list of students: which entries are offered, how bytes
 * become text, lines and table cells, which column holds the names, and what is said when a list
 * is refused. The file-based tests write exact bytes into a scratch folder, or take fixtures from
 * the source tree, and read them through SearchFiles, SearchNames, ReadRoster and AddRoster.
 * DecodeText and the table functions are also called directly on strings, so a failure there
 * points at one rule. SearchNames also leaves its result in the global loadnames::Sexes, which the
 * last test covers.
 */
#include "loadnames/loadnames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loadnames/table.h"
#include "support/scratch.h"

namespace {

// Every test works in a fresh folder of its own.
class RosterFiles : public testsupport::ScratchFolder {
 protected:
  // Binary mode keeps CR LF and byte-order marks exactly as given. The stream is a temporary, so
  // the file is closed before the next statement reads it. An existing file is replaced, but a
  // missing folder is not made, so tests call mkdir first.
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
};

using Names = std::vector<std::string>;
// A string of its own, so that it can be joined to text with +. Written in one literal, a
// following "A" would be taken as a further digit of the last hex escape.
const std::string kBom = "\xEF\xBB\xBF";

TEST_F(RosterFiles, OffersEntriesNamedLikeRostersInByteOrder) {
  ASSERT_EQ(mkdir("data", 0777), 0);
  // An empty folder is an ordinary empty list; only a missing one ends the program, as the next
  // test shows.
  EXPECT_EQ(loadnames::SearchFiles(), Names{});

  // The extension is matched in lower case and anywhere in the name: "a.txt.bak" and "x.csv.old"
  // are offered, "Class.TXT" and "names.text" are not. "~$d.xlsx" and ".~lock.d.xlsx#" are the
  // files office programs leave beside an open workbook, and they must stay out although they
  // contain ".xlsx".
  for (const char* name : {"b.csv", "Class.TXT", "names.text", "a.txt.bak", "x.csv.old", "B.txt", "1.txt",
                           "\xE6\x97\xA5\xE6\x9C\xAC.txt", "notes.md", "c.tsv", "d.xlsx", "~$d.xlsx",
                           ".~lock.d.xlsx#", "e.xls"}) {
    Write(std::string("data/") + name, "A\n");
  }
  // Only the name counts, so a folder is offered too; reading it is covered further down.
  ASSERT_EQ(mkdir("data/old.csv", 0777), 0);
  // Byte order puts "B.txt" (0x42) before "a.txt.bak" (0x61), and the name starting with 0xE6
  // last, which holds only if bytes compare as unsigned.
  EXPECT_EQ(loadnames::SearchFiles(), (Names{"1.txt", "B.txt", "a.txt.bak", "b.csv", "c.tsv", "d.xlsx", "old.csv",
                                             "x.csv.old", "\xE6\x97\xA5\xE6\x9C\xAC.txt"}));
}

TEST_F(RosterFiles, MissingDataFolderIsFatal) {
  // No data folder is made here. The exit happens in a child process, whose error output must
  // start with a date and time and go on to name the folder. Status 1 sets this apart from a
  // roster that cannot be opened, which gives 2.
  EXPECT_EXIT(loadnames::SearchFiles(), ::testing::ExitedWithCode(1),
              "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} .*data");
}

TEST_F(RosterFiles, ReadsLinesByTheRosterRules) {
  const std::string longName(100000, 'n');
  // A CR LF that straddles the reader's 64 KiB chunks.
  const std::string edge(65535, 'e');
  // Just one CR right before the LF is dropped, so "A\r\r\n" gives "A\r". The first mark of each
  // line goes wherever it stands, so a doubled mark leaves one behind and a mark between x and y
  // disappears.
  struct Case {
    const char* what;
    std::string bytes;
    Names names;
  } cases[] = {
      {"final LF adds nothing", "A\n", {"A"}},
      {"no final LF", "A\nB", {"A", "B"}},
      {"empty line is a student", "A\n\nB\n", {"A", "", "B"}},
      {"mark and CR LF", kBom + "A\r\nB\r\n", {"A", "B"}},
      {"CR CR LF keeps one CR", "A\r\r\nB\n", {"A\r", "B"}},
      {"inner CR stays", "A\rB\n", {"A\rB"}},
      {"only the first mark goes", kBom + kBom + "A\nx" + kBom + "y\n", {kBom + "A", "xy"}},
      {"quote inside an unquoted field stays", "O\"Brien\nB\n", {"O\"Brien", "B"}},
      {"long line read whole", "A\n" + longName + "\nB\n", {"A", longName, "B"}},
      {"CR LF across chunks", edge + "\r\nB\r\n", {edge, "B"}},
  };
  ASSERT_EQ(mkdir("data", 0777), 0);
  for (const Case& c : cases) {
    Write("data/r.txt", c.bytes);
    // The old entry must be gone afterwards: SearchNames replaces the list and does not append to
    // it.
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
  // The choice of encoding is made for the whole text: one invalid UTF-8 sequence sends all of it
  // through code page 932. There, a byte that cannot be decoded is copied alone and decoding
  // resumes at the very next byte, so 0x80 between two characters costs neither of them, and
  // "\x85@A" keeps its "@" and "A".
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

// SearchFiles offers such a folder, so it can be chosen. Reading it must come back with false, a
// message and an emptied list, not end the program.
TEST_F(RosterFiles, FolderNamedLikeARosterHoldsNoStudent) {
  ASSERT_EQ(mkdir("data", 0777), 0);
  ASSERT_EQ(mkdir("data/old.csv", 0777), 0);
  Names got{"stale"};
  std::string problem;
  EXPECT_FALSE(loadnames::SearchNames("data/old.csv", got, &problem));
  EXPECT_EQ(got, Names{});
  EXPECT_EQ(problem, "生徒の名前がありません");
}

TEST_F(RosterFiles, RosterThatCannotBeOpenedEndsWithStatus2) {
  ASSERT_EQ(mkdir("data", 0777), 0);
  Names got;
  EXPECT_EXIT(loadnames::SearchNames("data/gone.txt", got), ::testing::ExitedWithCode(2), "data/gone.txt");
}

// A dropped file: only its own name is used, and a list already in data/ is never replaced.
TEST_F(RosterFiles, AddsADroppedFileUnderItsOwnNameBesideTheListsThere) {
  ASSERT_EQ(mkdir("data", 0777), 0);
  ASSERT_EQ(mkdir("elsewhere", 0777), 0);
  Write("elsewhere/1組.csv", "A\n");
  Write("data/1組.csv", "old\n");
  // The ".." in the middle checks that only the last part of the path becomes the name in data/.
  const std::string source = dir_ + "/elsewhere/../elsewhere/1組.csv";
  // The order matters, as the cases share one folder: "1組.csv" is already there, so the first copy
  // becomes "(2)" and the same source dropped again becomes "(3)". A path ending in a slash has no
  // file name, so its message shows the whole path.
  struct Case {
    std::string source, added, problem;
  } cases[] = {
      {source, "1組 (2).csv", ""},
      {source, "1組 (3).csv", ""},
      {dir_ + "/elsewhere/notes.md", "", "notes.md は名簿ではありません（.txt .csv .tsv .xlsx のファイルを使えます）"},
      {dir_ + "/elsewhere/", "", dir_ + "/elsewhere/ は名簿ではありません（.txt .csv .tsv .xlsx のファイルを使えます）"},
  };
  for (const Case& c : cases) {
    std::string added, problem;
    EXPECT_EQ(loadnames::AddRoster(c.source, &added, &problem), c.problem.empty()) << c.source;
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(problem, c.problem);
  }
  std::string problem, added;
  EXPECT_FALSE(loadnames::AddRoster(dir_ + "/elsewhere/gone.txt", &added, &problem));
  // Only the start of the message is compared; what follows it is left open.
  EXPECT_EQ(problem.rfind("gone.txt を読めません", 0), 0u) << problem;
  // The refused files left nothing behind. The numbered copies sort first because a space (0x20)
  // comes before a dot (0x2E).
  EXPECT_EQ(loadnames::SearchFiles(), (Names{"1組 (2).csv", "1組 (3).csv", "1組.csv"}));
  std::ifstream old("data/1組.csv");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old\n");
}

using loadnames::Sex;
using Sexes = std::vector<Sex>;
constexpr Sex M = Sex::Male, F = Sex::Female, U = Sex::Unknown;

// Class lists as schools keep them (tests/rosters, made by hand or by make_xlsx.py there).
TEST_F(RosterFiles, ReadsClassListsAsSchoolsKeepThem) {
  struct Case {
    const char* file;
    Names names;
    Sexes sexes;  // empty: the list has no sex column
  } cases[] = {
      // BOM'd header, a quoted name with a comma, a quote inside an unquoted field, ",,," rows.
      {"school_utf8.csv", {"山田　太郎", "佐藤, 花子", "田中 \"ケン\""}, {M, F, M}},
      // Shift_JIS, a title row, 姓 and 名 apart, full-width numbers, coded sexes (9 unknown).
      {"school_sjis.csv", {"青木　陽菜", "石田　蓮", "髙橋"}, {F, M, U}},
      {"pasted.tsv", {"山田　太郎", "Smith, John"}, {}},
      {"numbered.txt", {"山田 太郎", "佐藤 花子", "鈴木 一"}, {}},
      // Shared strings (one with its reading as a phonetic run), numbers, a second sheet.
      {"sheet_shared.xlsx", {"青木　陽菜", "石田 蓮"}, {F, M}},
      {"sheet_inline.xlsx", {"青木　陽菜", "石田 蓮"}, {F, M}},
  };
  for (const Case& c : cases) {
    // Fixtures are found through the source folder given at build time, because the test itself
    // runs in a scratch folder.
    const std::string path = std::string(CORVALE_SOURCE_DIR) + "/tests/rosters/" + c.file;
    loadnames::Roster roster;
    std::string problem;
    ASSERT_TRUE(loadnames::ReadRoster(path, &roster, &problem)) << c.file << ": " << problem;
    EXPECT_EQ(roster.names, c.names) << c.file;
    // hasSex tells a list without a sex column from one whose sexes are all unknown. Where there
    // is a column, sexes runs parallel to names, with Unknown filling the places that say nothing
    // usable.
    EXPECT_EQ(roster.hasSex, !c.sexes.empty()) << c.file;
    if (!c.sexes.empty()) {
      EXPECT_EQ(roster.sexes, c.sexes) << c.file;
    }
  }
}

TEST_F(RosterFiles, SaysWhyAListCannotBeRead) {
  // The encrypted case is written under a .csv name, so it is recognised by its first bytes and
  // not by its extension. A header that lacks a name column is quoted back in the message; a table
  // without any header gets the same message without that part.
  struct Case {
    const char* what;
    std::string file;  // in tests/rosters, or written here from `bytes`
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"header without a name column", "no_name.csv", "", "氏名の列が見つかりません（見出し: 番号, ふりがな, 性別）"},
      {"damaged .xlsx", "sheet_damaged.xlsx", "", "壊れているか、.xlsx のファイルではありません"},
      {"encrypted .xlsx", "", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'),
       "パスワードで保護されているか、古い形式（.xls）のファイルです"},
      {"empty file", "", "", "生徒の名前がありません"},
      {"header and nothing else", "", "\xEF\xBB\xBF氏名,ふりがな\r\n,,\r\n", "生徒の名前がありません"},
      {"only numbers", "", "1,2\n3,4\n", "氏名の列が見つかりません"},
  };
  ASSERT_EQ(mkdir("data", 0777), 0);
  for (const Case& c : cases) {
    std::string path = std::string(CORVALE_SOURCE_DIR) + "/tests/rosters/" + c.file;
    if (c.file.empty()) {
      path = "data/list.csv";
      Write(path, c.bytes);
    }
    loadnames::Roster roster;
    std::string problem;
    EXPECT_FALSE(loadnames::ReadRoster(path, &roster, &problem)) << c.what;
    EXPECT_EQ(problem, c.problem) << c.what;
    EXPECT_EQ(roster.names, Names{}) << c.what;
  }
}

// The table's own rules, line by line, where a fixture would hide which rule is at fault.
TEST(RosterTable, PicksTheNameColumn) {
  // Without a header the name column is found by its contents: in "1,やまだ,男,山田" the number, the
  // reading and the sex are passed over, yet in "1,やまだ" the kana column is taken because nothing
  // better is left. A quote that is never closed stays as a plain character, so it cannot swallow
  // the lines below it. Once the text has a tab, commas no longer separate cells.
  struct Case {
    const char* what;
    std::string text;
    Names names;
  } cases[] = {
      {"RFC 4180 quoting", "No,氏名\n1,\"a,\"\"b\"\"\"\n", {"a,\"b\""}},
      {"quoted line end belongs to the field", "氏名,メモ\n\"a\nb\",x\nc,y\n", {"a\nb", "c"}},
      {"quote never closed is kept", "1,\"a\n2,b\n", {"\"a", "b"}},
      {"quoted comma name in a one-name list", "\"12,田中太郎\"\n佐藤\n", {"12,田中太郎", "佐藤"}},
      {"氏 + 名 joined by a full-width space", "氏,名,よみ\n青木,陽菜,あおき\n", {"青木\u3000陽菜"}},
      {"苗字 + 名前", "苗字,名前\n青木,陽菜\n", {"青木\u3000陽菜"}},
      {"full-width, spaced header words", "ＮＯ．, 氏 名 ,ﾌﾘｶﾞﾅ\n1, 山田 ,ﾔﾏﾀﾞ\n", {"山田"}},
      {"title rows above the header", "名簿,,\n,,作成日\n番号,生徒名,性別\n1,山田,男\n", {"山田"}},
      {"header repeated on a later page", "番号,氏名\n1,山田\n番号,氏名\n2,佐藤\n", {"山田", "佐藤"}},
      {"no header: readings and sex codes skipped", "1,やまだ,男,山田\n2,さとう,女,佐藤\n", {"山田", "佐藤"}},
      {"no header: names holding reading words", "1,山田かな,やまだかな,女\n2,佐藤きよみ,さとうきよみ,女\n",
       {"山田かな", "佐藤きよみ"}},
      {"氏名（かな） is a reading", "番号,氏名,氏名（かな）\n1,山田,やまだ\n", {"山田"}},
      {"no header: full-width numbers", "１,山田\n２,佐藤\n", {"山田", "佐藤"}},
      {"no header: names in kana alone", "1,やまだ\n2,さとう\n", {"やまだ", "さとう"}},
      {"no header: title row skipped", "1年A組 名簿,,,作成日\n1,山田,やまだ,男\n2,佐藤,さとう,女\n", {"山田", "佐藤"}},
      {"tabs: commas belong to the name", "Smith, John\t1\nLee, Ann\t2\n", {"Smith, John", "Lee, Ann"}},
  };
  for (const Case& c : cases) {
    std::vector<loadnames::Student> students;
    bool hasSex = false;
    std::string problem;
    // The same steps as for a file, minus the decoding: loadStrings cuts the text into lines,
    // ParseTable into cells, joining lines that a quoted cell spans, and PickStudents chooses the
    // column and the rows.
    EXPECT_TRUE(loadnames::PickStudents(loadnames::ParseTable(loadnames::loadStrings(c.text)), &students, &hasSex,
                                        &problem))
        << c.what << ": " << problem;
    Names got;
    for (const auto& s : students) got.push_back(s.name);
    EXPECT_EQ(got, c.names) << c.what;
  }
}

TEST_F(RosterFiles, KeepsTheSexesOfTheListReadLast) {
  ASSERT_EQ(mkdir("data", 0777), 0);
  Write("data/a.csv", "氏名,性別\n山田,男子\n佐藤,female\n鈴木,0\n同名,男\n同名,女\n");
  Names got;
  ASSERT_TRUE(loadnames::SearchNames("data/a.csv", got));
  // The map is keyed by name, so two students called 同名 share one entry. As one is male and the
  // other female, it holds Unknown rather than either. The code 0 gives Unknown as well.
  EXPECT_EQ(loadnames::Sexes, (std::map<std::string, Sex>{{"山田", M}, {"佐藤", F}, {"鈴木", U}, {"同名", U}}));
  Write("data/b.txt", "山田\n");
  ASSERT_TRUE(loadnames::SearchNames("data/b.txt", got));
  // A list without a sex column must empty the map; otherwise 山田 in b.txt would keep the sex read
  // from a.csv.
  EXPECT_TRUE(loadnames::Sexes.empty());
}

}  // namespace
