// .xlsx on the desktop: libzip opens the package, expat reads its XML parts.
#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/desktop/xlsx.h"
#include "platform/files/files.h"
#include "platform/files/sheet.h"

namespace platform {

namespace {

// A roster's sheet is a few kilobytes; anything that unpacks to more is no class list.
constexpr zip_uint64_t kMaxPart = 32u << 20;
constexpr size_t kMaxColumns = 16384;  // XFD, the last column a spreadsheet has

const char kDamaged[] = "壊れているか、.xlsx のファイルではありません";

// Discarding closes the archive without writing anything back, which suits a package opened
// read-only.
struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

// A part of the package, or false when it is missing or unreadable.
bool Part(zip_t* z, const std::string& name, std::string* out) {
  const zip_int64_t index = zip_name_locate(z, name.c_str(), 0);
  if (index < 0) return false;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(z, static_cast<zip_uint64_t>(index), 0, &st) != 0) return false;
  // Refuses early on the declared size. That size may be absent or wrong, so the loop below also
  // counts the bytes really unpacked.
  if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxPart) return false;
  zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0);
  if (!f) return false;
  out->clear();
  char buffer[16384];
  bool ok = true;
  while (true) {
    const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    out->append(buffer, static_cast<size_t>(n));
    if (out->size() > kMaxPart) {
      ok = false;
      break;
    }
  }
  zip_fclose(f);
  return ok;
}

// Element names without their namespace prefix.
const char* Local(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

// expat passes attributes as name, value, name, value and a final null, hence the step of two.
// Prefixes are ignored, so "r:id" is found as "id".
const char* Attribute(const char** atts, const char* name) {
  for (int i = 0; atts[i]; i += 2) {
    if (std::strcmp(Local(atts[i]), name) == 0) return atts[i + 1];
  }
  return nullptr;
}

// Runs expat over a part; the handler gets (start?, local name, attributes) and the text.
class Xml {
 public:
  virtual ~Xml() = default;
  // Hands over the whole text in one call, marked final by the 1. Handlers run during the parse,
  // so a false result can leave a subclass partly filled. The cast to int holds because Part caps
  // a text at 32 MiB.
  bool Parse(const std::string& text) {
    XML_Parser p = XML_ParserCreate(nullptr);
    if (!p) return false;
    // expat takes plain function pointers, so the lambdas capture nothing and get the object back
    // through the user data.
    XML_SetUserData(p, this);
    XML_SetElementHandler(
        p, [](void* self, const XML_Char* name, const XML_Char** atts) { static_cast<Xml*>(self)->Start(Local(name), atts); },
        [](void* self, const XML_Char* name) { static_cast<Xml*>(self)->End(Local(name)); });
    // expat may split one run of text over several calls, so handlers must append rather than
    // assign.
    XML_SetCharacterDataHandler(p, [](void* self, const XML_Char* s, int len) {
      static_cast<Xml*>(self)->Text(std::string(s, static_cast<size_t>(len)));
    });
    const bool ok = XML_Parse(p, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(p);
    return ok;
  }

 protected:
  virtual void Start(const char* name, const char** atts) = 0;
  virtual void End(const char* name) = 0;
  virtual void Text(const std::string& text) = 0;
};

// The text of a string item (<si> or <is>): its <t> elements, outside the phonetic runs (<rPh>)
// where Japanese spreadsheets keep a name's reading.
class StringText {
 public:
  void Start(const char* name) {
    if (std::strcmp(name, "rPh") == 0) ++phonetic_;
    if (std::strcmp(name, "t") == 0) inT_ = true;
  }
  void End(const char* name) {
    if (std::strcmp(name, "rPh") == 0) --phonetic_;
    if (std::strcmp(name, "t") == 0) inT_ = false;
  }
  void Text(const std::string& s) {
    // A <t> inside <rPh> sets inT_ as well; the depth count is what keeps the reading out of the
    // name.
    if (inT_ && phonetic_ == 0) text += s;
  }
  std::string text;

 private:
  int phonetic_ = 0;
  bool inT_ = false;
};

// Collects the shared string table in document order. A cell refers to a string by its position,
// so each finished <si> adds an entry even when its text is empty; skipping one would shift all
// later indexes.
class SharedStrings : public Xml {
 public:
  std::vector<std::string> strings;

 private:
  void Start(const char* name, const char**) override {
    if (std::strcmp(name, "si") == 0) {
      item_ = StringText();
      in_ = true;
    } else if (in_) {
      item_.Start(name);
    }
  }
  void End(const char* name) override {
    if (std::strcmp(name, "si") == 0) {
      strings.push_back(item_.text);
      in_ = false;
    } else if (in_) {
      item_.End(name);
    }
  }
  void Text(const std::string& s) override {
    if (in_) item_.Text(s);
  }
  StringText item_;
  bool in_ = false;
};

// The relationship id of the workbook's first sheet.
class Workbook : public Xml {
 public:
  std::string firstSheet;

 private:
  void Start(const char* name, const char** atts) override {
    // Takes the first <sheet> in document order that has a non-empty id; later ones are ignored.
    if (firstSheet.empty() && std::strcmp(name, "sheet") == 0) {
      if (const char* id = Attribute(atts, "id")) firstSheet = id;
    }
  }
  void End(const char*) override {}
  void Text(const std::string&) override {}
};

// Looks up the target that belongs to one relationship id. Both attributes must be present, and if
// an id occurs twice the later target wins.
class Relationships : public Xml {
 public:
  explicit Relationships(std::string id) : id_(std::move(id)) {}
  std::string target;

 private:
  void Start(const char* name, const char** atts) override {
    if (std::strcmp(name, "Relationship") != 0) return;
    const char* id = Attribute(atts, "Id");
    const char* t = Attribute(atts, "Target");
    if (id && t && id_ == id) target = t;
  }
  void End(const char*) override {}
  void Text(const std::string&) override {}
  std::string id_;
};

// Column index of a cell reference such as "C12"; -1 when it has none.
long ColumnOf(const char* ref) {
  long column = 0;
  int letters = 0;
  for (; *ref >= 'A' && *ref <= 'Z'; ++ref, ++letters) {
    // Letters count as digits 1 to 26 in base 26: "AB" gives 1 * 26 + 2 = 28, returned as index
    // 27.
    column = column * 26 + (*ref - 'A' + 1);
    // Checked at every letter so that a long run of letters cannot overflow. "XFD" reaches exactly
    // 16384 and passes.
    if (column > static_cast<long>(kMaxColumns)) return -1;
  }
  return letters == 0 ? -1 : column - 1;
}

// Turns the worksheet part into rows of text. Start and End track the position with flags, Text
// gathers a cell's raw value or inline string, and Keep resolves it when the cell closes. The
// shared strings must be parsed beforehand.
class Sheet : public Xml {
 public:
  explicit Sheet(const std::vector<std::string>& shared) : shared_(shared) {}
  std::vector<std::vector<std::string>> rows;

 private:
  void Start(const char* name, const char** atts) override {
    if (std::strcmp(name, "row") == 0) {
      row_.clear();
      next_ = 0;
      inRow_ = true;
    } else if (inRow_ && std::strcmp(name, "c") == 0) {
      const char* ref = Attribute(atts, "r");
      const long column = ref ? ColumnOf(ref) : -1;
      // A cell without a usable reference goes just right of the last one kept, or into the first
      // column of a new row.
      column_ = column >= 0 ? static_cast<size_t>(column) : next_;
      const char* t = Attribute(atts, "t");
      type_ = t ? t : "";
      value_.clear();
      inline_ = StringText();
      inCell_ = true;
    } else if (inCell_ && std::strcmp(name, "v") == 0) {
      inV_ = true;
    } else if (inCell_ && std::strcmp(name, "is") == 0) {
      inIs_ = true;
    } else if (inIs_) {
      inline_.Start(name);
    }
  }
  void End(const char* name) override {
    if (std::strcmp(name, "row") == 0) {
      // Rows with no text at all are dropped, so an index into rows is not the sheet's row number.
      if (std::any_of(row_.begin(), row_.end(), [](const std::string& c) { return !c.empty(); })) {
        rows.push_back(std::move(row_));
      }
      // Also needed after the move, which leaves the vector's contents unspecified.
      row_.clear();
      inRow_ = false;
    } else if (inCell_ && std::strcmp(name, "c") == 0) {
      Keep();
      inCell_ = false;
    } else if (std::strcmp(name, "v") == 0) {
      inV_ = false;
    } else if (std::strcmp(name, "is") == 0) {
      inIs_ = false;
    } else if (inIs_) {
      inline_.End(name);
    }
  }
  void Text(const std::string& s) override {
    if (inV_) value_ += s;
    if (inIs_) inline_.Text(s);
  }
  // Stores the finished cell in its row, reading the raw value according to the cell's type.
  void Keep() {
    std::string text;
    if (type_ == "s") {
      char* end = nullptr;
      const unsigned long k = std::strtoul(value_.c_str(), &end, 10);
      // The whole value must be a number within the table; otherwise the cell stays empty instead
      // of failing the sheet.
      if (!value_.empty() && *end == '\0' && k < shared_.size()) text = shared_[k];
    } else if (type_ == "inlineStr") {
      text = inline_.text;
    } else if (type_ == "b") {
      text = value_ == "1" ? "TRUE" : "FALSE";
    } else {
      text = value_;  // numbers, formula results and errors as written
    }
    // ColumnOf stops at index 16383, but next_ becomes 16384 after a cell in the last column, so a
    // following cell without a reference is dropped here.
    if (column_ >= kMaxColumns) return;
    // Skipped columns become empty strings: a row whose first cell is C5 grows to three entries,
    // the first two empty. Rows can therefore differ in length.
    if (row_.size() <= column_) row_.resize(column_ + 1);
    row_[column_] = std::move(text);
    next_ = column_ + 1;
  }

  // Held by reference, so the string table must outlive the Sheet.
  const std::vector<std::string>& shared_;
  std::vector<std::string> row_;
  size_t next_ = 0, column_ = 0;
  std::string type_, value_;
  StringText inline_;
  bool inRow_ = false, inCell_ = false, inV_ = false, inIs_ = false;
};

// A relationship target, relative to the folder xl/ or absolute within the package.
std::string PartPath(const std::string& target) {
  // Zip entry names have no leading slash: "/xl/a.xml" becomes "xl/a.xml", while
  // "worksheets/a.xml" becomes "xl/worksheets/a.xml".
  if (!target.empty() && target[0] == '/') return target.substr(1);
  return "xl/" + target;
}

}  // namespace

// Follows the package's own links: the workbook names the first sheet's relationship id, the
// relationships turn it into a path, and the sheet found there is read against the shared strings.
// On failure rows stays empty and error holds a message in Japanese.
bool SheetFromXlsx(const std::string& bytes, std::vector<std::vector<std::string>>* rows, std::string* error) {
  rows->clear();
  // A file protected by a password is not a zip at all but an OLE compound file.
  if (bytes.size() >= 8 && bytes.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") == 0) {
    *error = "パスワードで保護されているか、古い形式（.xls）のファイルです";
    return false;
  }
  zip_error_t zerr;
  zip_error_init(&zerr);
  // The 0 tells libzip not to free the buffer. It reads straight from bytes, which must stay
  // unchanged while z is open.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerr);
  if (!source) {
    zip_error_fini(&zerr);
    *error = kDamaged;
    return false;
  }
  Zip z(zip_open_from_source(source, ZIP_RDONLY, &zerr));
  zip_error_fini(&zerr);
  if (!z) {
    // A failed open leaves the source with the caller; after a successful one the archive owns it,
    // and freeing it here would be a double free.
    zip_source_free(source);
    *error = kDamaged;
    return false;
  }

  // The fallback when the workbook or its relationships cannot be read or give no target.
  std::string sheetPath = "xl/worksheets/sheet1.xml";
  std::string text;
  Workbook workbook;
  if (Part(z.get(), "xl/workbook.xml", &text) && workbook.Parse(text) && !workbook.firstSheet.empty()) {
    Relationships rels(workbook.firstSheet);
    if (Part(z.get(), "xl/_rels/workbook.xml.rels", &text) && rels.Parse(text) && !rels.target.empty()) {
      sheetPath = PartPath(rels.target);
    }
  }
  SharedStrings shared;
  // A package may lack this part, for instance when all its text is inline, so a false from Part
  // is accepted. Text that was read but does not parse is an error, as indexes into a partial
  // table would lose names.
  if (Part(z.get(), "xl/sharedStrings.xml", &text) && !shared.Parse(text)) {
    *error = kDamaged;
    return false;
  }
  Sheet sheet(shared.strings);
  if (!Part(z.get(), sheetPath, &text) || !sheet.Parse(text)) {
    *error = kDamaged;
    return false;
  }
  *rows = std::move(sheet.rows);
  return true;
}

// Loads the whole file into memory before unpacking. If that fails, rows is left as it was and the
// system's message is wrapped in a Japanese one.
bool ReadFirstSheet(const std::string& path, std::vector<std::vector<std::string>>* rows, std::string* error) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes, error)) {
    *error = "ファイルを読めません（" + *error + "）";
    return false;
  }
  return SheetFromXlsx(bytes, rows, error);
}

}  // namespace platform
