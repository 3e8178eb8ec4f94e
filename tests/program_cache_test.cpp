// Linked GPU programs are kept in the user's cache folder between runs, to spare the driver's
// compiler at start-up. A kept program must draw exactly what a compiled one draws; one that is
// damaged, or a folder that cannot be written, must cost nothing but the compile.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "platform/gpu/gpu.h"
#include "support/headless.h"
#include "world/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSource = R"(
uniform float Level;
void main() { FragColor = vec4(Level, 0.5, 0.25, 1.0); }
)";

class ProgramCache : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    setenv("XDG_CACHE_HOME", scratch_.path().c_str(), 1);
    folder_ = scratch_.path() / "corvale" / "programs";
    testsupport::StartHeadless();
  }

  std::set<fs::path> Kept() const {
    std::set<fs::path> files;
    if (fs::is_directory(folder_)) {
      for (const auto& entry : fs::directory_iterator(folder_)) files.insert(entry.path());
    }
    return files;
  }

  // Compiles the test's shader, draws with it and returns the pixel it drew.
  static uint32_t CompileAndDraw() {
    std::string error;
    platform::Shader* shader = platform::CompileShader(kSource, &error);
    EXPECT_NE(shader, nullptr) << error;
    if (!shader) return 0;
    testsupport::OwnedImage source(platform::NewImage(20, 20));
    testsupport::BeginFrame();
    const std::array<std::pair<const char*, float>, 1> uniforms = {{{"Level", 0.75f}}};
    platform::DrawShaderRect(platform::Screen(), shader, platform::Affine().Translate(10, 10), uniforms,
                             source.get());
    const uint32_t pixel = testsupport::Probe(20, 20);
    platform::FreeShader(shader);
    return pixel;
  }

  // The file the test's shader is kept in: the one that its first compile adds.
  fs::path KeepTheShader() {
    const std::set<fs::path> before = Kept();
    EXPECT_TRUE(testsupport::Near(CompileAndDraw(), kDrawn));
    fs::path added;
    for (const fs::path& p : Kept()) {
      if (!before.count(p)) added = p;
    }
    EXPECT_FALSE(added.empty()) << "the compiled program was not kept";
    return added;
  }

  static ino_t Inode(const fs::path& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  static constexpr uint32_t kDrawn = 0xbf8040;
  testsupport::ScratchDir scratch_{"programs"};
  fs::path folder_;
};

TEST_F(ProgramCache, AKeptProgramIsUsedAndDrawsLikeACompiledOne) {
  const fs::path kept = KeepTheShader();
  ASSERT_FALSE(kept.empty());
  const ino_t inode = Inode(kept);
  EXPECT_TRUE(testsupport::Near(CompileAndDraw(), kDrawn));
  // Keeping writes a new file and renames it over the old one; taken from the cache, it stays.
  EXPECT_EQ(Inode(kept), inode) << "the program was compiled again instead of taken from the cache";
}

TEST_F(ProgramCache, ADamagedKeptProgramIsCompiledAgainAndReplaced) {
  const fs::path kept = KeepTheShader();
  ASSERT_FALSE(kept.empty());
  std::string good;
  {
    std::ifstream in(kept, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(good.size(), 16u);
  std::string flipped = good;
  for (size_t i = 16; i < flipped.size(); i += 7) flipped[i] = static_cast<char>(~flipped[i]);
  const std::pair<const char*, std::string> damages[] = {
      {"empty", ""},
      {"header only", good.substr(0, 16)},
      {"cut short", good.substr(0, good.size() - 1)},
      {"driver's bytes damaged", flipped},
      {"not a kept program", std::string(good.size(), 'x')},
  };
  for (const auto& [what, bytes] : damages) {
    {
      std::ofstream out(kept, std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    const ino_t inode = Inode(kept);
    EXPECT_TRUE(testsupport::Near(CompileAndDraw(), kDrawn)) << what;
    EXPECT_NE(Inode(kept), inode) << what << ": not replaced";
    EXPECT_EQ(fs::file_size(kept), good.size()) << what;
  }
}

TEST_F(ProgramCache, AFolderThatCannotBeWrittenOnlyCostsTheCompile) {
  // The cache folder's place is taken by a file.
  { std::ofstream(scratch_.path() / "blocked"); }
  setenv("XDG_CACHE_HOME", (scratch_.path() / "blocked").c_str(), 1);
  EXPECT_TRUE(testsupport::Near(CompileAndDraw(), kDrawn));
  EXPECT_TRUE(testsupport::Near(CompileAndDraw(), kDrawn));
}

}  // namespace
