/*
 * Brings files dropped on the window into the roster folder and reports on each. AddRoster makes
 * the copy, ReadRoster tries it out at once, and the outcome goes to a banner, failures to the log
 * as well. UpdateL calls this every tick.
 */
#include <string>

#include "display/display.h"
#include "loadnames/loadnames.h"
#include "mainlottery/mainlottery.h"
#include "platform/base/fatal.h"
#include "platform/window/input.h"
#include "rules/rules.h"
#include "selectF/selectF.h"

namespace mainlottery {

namespace {
constexpr int dropBannerLife = 300;
}  // namespace

void takeDroppedRosters(Data& d) {
  for (const std::string& path : platform::TakeDroppedFiles()) {
    std::string added, problem, message;
    if (!loadnames::AddRoster(path, &added, &problem)) {
      platform::LogError(path + ": " + problem);
      message = problem;
    } else {
      loadnames::Roster roster;
      std::string why;
      // The copy already stands in data/ and stays there even if it cannot be read, so that
      // message says both.
      if (loadnames::ReadRoster(loadnames::RosterPath(added), &roster, &why)) {
        message = "名簿 " + added + " を追加しました（" + std::to_string(roster.names.size()) + "人）";
      } else {
        platform::LogError(loadnames::RosterPath(added) + ": " + why);
        message = "名簿 " + added + " を追加しましたが、読めません: " + why;
      }
      // An open list shows the new file at once, chosen.
      if (d.Room == reserve && d.Fsenntaku) {
        // All three arguments come from this one listing, so their entries match by index.
        const auto files = loadnames::SearchFiles();
        selectF::LetSelectF(files, rules::WithRules(files), studentCounts(files));
        for (size_t k = 0; k < files.size(); ++k) {
          // added can differ from the dropped file's name, as in "名簿 (2).csv", so the choice is
          // looked up by the name in data/.
          if (files[k] == added) selectF::nowChoice = static_cast<int>(k);
        }
      }
    }
    display::ViewingM(dropBannerLife, message);
    rulesRefused = true;
  }
}

}  // namespace mainlottery
