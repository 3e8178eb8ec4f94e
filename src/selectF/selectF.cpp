#include "selectF/selectF.h"

#include "input/getkey/getkey.h"
#include "input/sameinp/sameinp.h"
#include "soundop/soundop.h"

namespace selectF {

std::vector<std::string> fileNames;
std::vector<bool> withRules;
std::vector<int> studentCounts;
int nowChoice = 0;
int jstU = 0, jstD = 0;
show::Face* fWhenShow = nullptr;
show::Face* fWhenShowBig = nullptr;
show::Face* fWhenShowSmall = nullptr;

button::Button selectFButton = button::MakeNewButton(button::BoxS, 400, 30, 0xFF0000, 0.5, false, 0, 0);
button::Button beforSelButton[beforF] = {
    button::MakeNewButton(button::BoxS, 400, 30, 0x000000, 0, false, 0, 0),
    button::MakeNewButton(button::BoxS, 400, 30, 0x000000, 0, false, 0, 0),
    button::MakeNewButton(button::BoxS, 400, 30, 0x000000, 0, false, 0, 0),
    button::MakeNewButton(button::BoxS, 400, 30, 0x000000, 0, false, 0, 0),
};
button::Button afterSelButton[afterF] = {
    button::MakeNewButton(button::BoxS, 400, 30, 0x000000, 0, false, 0, 0),
    button::MakeNewButton(button::BoxS, 400, 30, 0x000000, 0, false, 0, 0),
    button::MakeNewButton(button::BoxS, 400, 30, 0x000000, 0, false, 0, 0),
    button::MakeNewButton(button::BoxS, 400, 30, 0x000000, 0, false, 0, 0),
    button::MakeNewButton(button::BoxS, 400, 30, 0x000000, 0, false, 0, 0),
};

namespace {

constexpr double kPitch = 45;
constexpr int kUnknownCount = -2;

// Every move of the choice sounds, however quickly they follow each other.
void tick() {
  soundop::SoundNode("select");
  soundop::SoundReset("select");
}

bool mouseOn(const button::Button& b) {
  return b.PushedM(static_cast<double>(sameinp::Mouse().x), static_cast<double>(sameinp::Mouse().y), sameinp::Mouse().pressed);
}

}  // namespace

void Finit(std::span<const uint8_t> regular, std::span<const uint8_t> heavy) {
  show::GetNewFontBin(&fWhenShow, regular, 15, 72);
  show::GetNewFontBin(&fWhenShowBig, heavy, 30, 72);
  show::GetNewFontBin(&fWhenShowSmall, regular, 12, 72);
}

void Quit() {
  show::FreeFontBin(&fWhenShowSmall);
  show::FreeFontBin(&fWhenShowBig);
  show::FreeFontBin(&fWhenShow);
}

void LetSelectF(const std::vector<std::string>& names, const std::vector<bool>& rules,
                const std::vector<int>& counts) {
  fileNames = names;
  withRules = rules;
  withRules.resize(names.size(), false);
  studentCounts = counts;
  studentCounts.resize(names.size(), kUnknownCount);
  const int n = static_cast<int>(fileNames.size());
  if (nowChoice > n) nowChoice = n;
}

bool SelectingFiles(show::Image* screen, double gx, double gy) {
  const int n = static_cast<int>(fileNames.size());
  const double left = gx / 2 - 200;
  const double right = gx / 2 + 200;

  show::ShowPathStd(screen, show::BoxPath(left, right, 0, gy), true, 0, 0x000000, 0.8, false);
  selectFButton.Depict(screen, gx / 2, gy / 2 + 15);

  bool selected = false;
  auto row = [&](int i, const std::string& label) {
    const double y = gy / 2 + kPitch * (i - nowChoice);
    if (i == nowChoice) {
      selected = mouseOn(selectFButton);
      show::PrintShowStd(screen, "> " + label + " <", fWhenShow, left, y, 1, 0xFFFF00, 1);
    } else {
      show::PrintShowOrg(screen, "  " + label, fWhenShow, left, y, 1);
    }
    // At the panel's right edge, where a long name is least likely to run into it.
    if (i < n && withRules[i]) {
      show::PrintShowStd(screen, "ルールあり", fWhenShowSmall, right - 66, y + 3, 1, 0xcecece, 1);
    }
    // Beside it, so the teacher sees at once that a heading was not counted as a student.
    if (i < n && studentCounts[i] != kUnknownCount) {
      const std::string count = studentCounts[i] < 0 ? "読めません" : std::to_string(studentCounts[i]) + "人";
      show::PrintShowStd(screen, count, fWhenShowSmall, right - 130, y + 3, 1, 0xcecece, 1);
    }
  };
  for (int i = 0; i < n; ++i) row(i, fileNames[i]);
  row(n, "もどる");

  // Rows scrolled under the header are darkened twice.
  show::ShowPathStd(screen, show::BoxPath(left, right, 0, 70), true, 0, 0x000000, 0.8, false);
  show::PrintShowOrg(screen, "名簿ファイルの選択", fWhenShowBig, left, 0, 1);
  show::PrintShowOrg(screen, "Enter\u3000 で次へ。", fWhenShow, left, 40, 1);

  ChoiceShift(n);

  // Targets on the rows around the bar, at fixed screen places; each slot takes the choice as
  // the slots before it left it.
  for (int j = 0; j < beforF + 1 + afterF; ++j) {
    if (j == beforF) continue;
    const int r = nowChoice + j - beforF;
    if (r < 0 || r > n) continue;
    button::Button& target = j < beforF ? beforSelButton[j] : afterSelButton[j - beforF - 1];
    target.Depict(screen, gx / 2, gy / 2 + 15 + kPitch * (j - beforF));
    if (mouseOn(target)) {
      tick();
      nowChoice = r;
    }
  }
  return selected;
}

void ChoiceShift(int max) {
  const int m = static_cast<int>(sameinp::Mouse().wheelY);  // truncated toward zero
  if (m != 0) {
    tick();
    nowChoice -= m;
    // A jump past either end lands on the other end.
    if (nowChoice < 0) {
      nowChoice = max;
    } else if (nowChoice > max) {
      nowChoice = 0;
    }
  }
  if (getkey::JstBool(getkey::Direction[getkey::UP], jstU)) {
    tick();
    nowChoice -= 1;
    if (nowChoice < 0) nowChoice = max;
  }
  if (getkey::JstBool(getkey::Direction[getkey::DOWN], jstD)) {
    tick();
    nowChoice += 1;
    if (nowChoice > max) nowChoice = 0;
  }
}

std::pair<std::string, bool> SelectedNamesFiles() {
  // Anything but a file row counts as the back row, so the list is never read past its end.
  if (nowChoice < 0 || nowChoice >= static_cast<int>(fileNames.size())) return {"nil", false};
  return {fileNames[nowChoice], true};
}

}  // namespace selectF
