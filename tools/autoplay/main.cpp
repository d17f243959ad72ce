// slumride-autoplay: a player program. It starts the real game without a window and plays it as a
// person would, through taps on what is shown, towards a goal; see docs/playthrough.md.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "AutoGame.h"
#include "AutoPlayer.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/ui/UiSystem.h"
#include "platform/Preferences.h"
#include "platform/prefs/SqlitePreferences.h"
#include "town/TownScene.h"
#include "state/ItemData.h"
#include "state/Places.h"
#include "state/PlayerData.h"

namespace {

using namespace autoplay;

// The save as it stands, as the game's own store file: open it with `slumride --prefs FILE`.
void SaveTo(const std::string& file) {
    // Shared by the `save` command and --save. The file gets a copy of the current keys, so a play
    // can go on afterwards without changing it.
    engine::Prefs().Save();
    engine::CopyPreferences(engine::Prefs(), *engine::MakeSqlitePreferences(file));
}

void PrintState(AutoGame& game) {
    std::printf("scene %s  deru %d  taps %d  time %.1f s  town %s\n", game.SceneName().c_str(), PlayerData::Deru(),
                game.taps(), game.GameSeconds(),
                TownScene::Instance() ? TownScene::Instance()->playerState().c_str() : "-");
    for (auto& b : game.Balloons()) std::printf("  balloon: %s\n", b.c_str());
}

// Commands, one a line: targets | tap SUFFIX | step N | adv S | clock S | shot FILE | state | save FILE
int Explore(AutoGame& game, std::istream& in) {
    // Each line is a command of its own: a tap that misses, a picture that fails or an unknown
    // word does not end the script, and the result is 0 in each case. Blank lines and lines
    // starting with '#' are skipped before the echo.
    for (std::string line; std::getline(in, line);) {
        std::istringstream ls(line);
        std::string op;
        ls >> op;
        if (op.empty() || op[0] == '#') continue;
        std::printf("> %s\n", line.c_str());
        if (op == "targets") {
            for (auto& t : game.Targets(true))
                std::printf("  %s (%.0f,%.0f)%s%s\n", t.path.c_str(), t.centre.x, t.centre.y, t.visible ? "" : " [unseen]",
                            t.world ? " [world]" : "");
        } else if (op == "tap") {
            std::string s;
            // Takes the rest of the line, so a path with spaces stays whole. The file names of
            // `shot` and `save` are read with >> and end at the first space.
            std::getline(ls >> std::ws, s);
            if (!game.Tap(s)) std::printf("  not tappable: %s\n", s.c_str());
        } else if (op == "step") {
            // A bare "step" leaves the 1 in place, since there is nothing to read; a word that is
            // not a number stores 0. `adv` and `clock` read their seconds the same way.
            int n = 1;
            ls >> n;
            game.Step(n);
        } else if (op == "adv") {
            double s = 1;
            ls >> s;
            game.Advance(s);
        } else if (op == "clock") {
            double s = 1;
            ls >> s;
            game.PassRealTime(s);
        } else if (op == "shot") {
            std::string f, err;
            ls >> f;
            if (!game.Screenshot(f, err)) std::printf("  no picture: %s\n", err.c_str());
        } else if (op == "play") {
            std::string g;
            ls >> g;
            Goal goal;
            if (!ParseGoal(g, goal)) continue;
            // The player drives the same game as the other commands, so the lines after `play` go
            // on from where it ended. It has its own limit of 400 and no screenshot path;
            // --stuck-taps and --screenshot do not reach it.
            AutoPlayer player(game, goal, 400, "");
            std::fputs(player.Play().Text().c_str(), stdout);
        } else if (op == "hits") {
            // What lies under an object's centre, topmost first.
            std::string path;
            std::getline(ls >> std::ws, path);
            engine::GameObject* g = engine::HeadlessDriver::Find(path);
            // Empty both when nothing has that path and when the object has no point on the
            // screen, so one message covers the two. Past the check below, g is not null.
            auto p = g ? engine::ui::UiSystem::ScreenPointOf(*g) : std::nullopt;
            if (!p) {
                std::printf("  no %s\n", path.c_str());
                continue;
            }
            std::printf("  at (%.0f,%.0f), active %d:\n", p->x, p->y, g->activeInHierarchy());
            for (auto& h : engine::ui::UiSystem::RaycastAll(*p)) std::printf("    %s\n", h.object->Path().c_str());
        } else if (op == "town") {
            // The town's ride and its shop front, for a stuck arrival.
            if (auto* t = TownScene::Instance()) std::printf("  state %s speed %.2f\n", t->playerState().c_str(), t->runSpeed());
            if (auto* g = engine::HeadlessDriver::Find("スラム/Town/Shop/店舗"))
                std::printf("  front active %d x %.1f\n", g->activeInHierarchy(), g->transform().anchoredPosition.x);
        } else if (op == "collection") {
            // Rate is a fraction: 0.25 prints as 25.0 %. The list holds only items that count for
            // the collection and are not yet in it, each with its seller in brackets.
            std::printf("  %.1f %%, missing:", ItemData::Collection::Rate() * 100);
            for (const auto& item : ItemData::ItemArray())
                if (ItemData::Collection::forCollection(item) && !ItemData::Collection::Get(item))
                    std::printf(" %s(%s)", item.c_str(), std::string(ToName(ItemData::Seller(item))).c_str());
            std::printf("\n");
        } else if (op == "state") {
            PrintState(game);
        } else if (op == "save") {
            std::string f;
            ls >> f;
            SaveTo(f);
            std::printf("  saved %zu keys to %s\n", engine::Prefs().Keys().size(), f.c_str());
        }
    }
    return 0;
}

void Usage() {
    std::puts(
        "usage: slumride-autoplay --goal GOAL [--seed N] [--report FILE] [--screenshot FILE] [--stuck-taps N]\n"
        "                         [--save FILE]\n"
        "  GOAL: ending-A | ending-B | ending-C | after-story | collection | taps:N\n"
        "  plays a fresh save (in memory) headless towards GOAL through taps on what is shown, prints a report\n"
        "  and writes it as JSON to FILE; exits 1 when the goal was not reached (stuck: a screenshot, the\n"
        "  last balloons and the state are in the report); --save writes the save where the play ended as a\n"
        "  store file (for slumride --prefs and slumride-monkey --save)\n"
        "  --explore FILE|-  run commands instead (play GOAL, targets, tap SUFFIX, hits PATH, town, step N, adv S,\n"
        "                    clock S, shot F, state, save F: the save as a store file for --prefs)\n"
        "  AUTOPLAY_DRAW=1 draws every frame; AUTOPLAY_HEADLESS=1 runs on the headless device (no screenshot)");
}

}  // namespace

// Exit codes: 0 when the goal was reached, after --help and after --explore; 1 when the play ended
// short of the goal; 2 for wrong arguments, a game that does not start or a report that cannot be
// written.
int main(int argc, char** argv) {
    using namespace autoplay;
    std::string explore, goalText, reportPath, shotPath, savePath;
    std::uint64_t seed = 1;
    int stuckTaps = 400;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument, whatever it looks like, and moves i past it so that the loop
        // does not read it as an option. At the end of the line it gives "", which --seed and
        // --stuck-taps turn into 0, not into their defaults.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--explore") explore = value();
        else if (a == "--goal") goalText = value();
        else if (a == "--seed") seed = std::strtoull(value().c_str(), nullptr, 10);
        else if (a == "--report") reportPath = value();
        else if (a == "--screenshot") shotPath = value();
        else if (a == "--save") savePath = value();
        else if (a == "--verbose") verbose = true;
        else if (a == "--stuck-taps") stuckTaps = std::atoi(value().c_str());
        else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "slumride-autoplay: unknown option '%s'\n", a.c_str());
            Usage();
            return 2;
        }
    }
    Goal goal;
    // With --explore no goal is needed here, and --goal is not even parsed: the script names its
    // goals in its `play` lines.
    if (explore.empty() && !ParseGoal(goalText, goal)) {
        std::fprintf(stderr, "slumride-autoplay: no goal or an unknown one: '%s'\n", goalText.c_str());
        Usage();
        return 2;
    }
    AutoGame::Options options;
    options.seed = seed;
    // Only the presence of the variable counts, so AUTOPLAY_HEADLESS=0 turns pictures off as well.
    if (std::getenv("AUTOPLAY_HEADLESS")) options.pictures = false;
    // Declared before the player, which keeps a reference to it and so must not outlive it.
    AutoGame game(options);
    std::string error;
    if (!game.Start(error)) {
        std::fprintf(stderr, "slumride-autoplay: cannot start: %s\n", error.c_str());
        return 2;
    }
    if (!explore.empty()) {
        if (explore == "-") return Explore(game, std::cin);
        std::ifstream f(explore);
        return Explore(game, f);
    }
    // With --report run.json the picture goes to run.json.stuck.png, without a report to
    // autoplay.stuck.png.
    if (shotPath.empty()) shotPath = (reportPath.empty() ? std::string("autoplay") : reportPath) + ".stuck.png";
    AutoPlayer player(game, goal, stuckTaps, shotPath);
    player.SetVerbose(verbose);
    PlayReport report = player.Play();
    std::fputs(report.Text().c_str(), stdout);
    std::fflush(stdout);
    if (!reportPath.empty()) {
        std::ofstream out(reportPath);
        out << report.Json();
        // Also true when the file could not be opened. The return comes before the --save step, so
        // in that case no store file is written.
        if (!out) {
            std::fprintf(stderr, "slumride-autoplay: cannot write %s\n", reportPath.c_str());
            return 2;
        }
    }
    if (!savePath.empty()) SaveTo(savePath);
    // The process ends here as the game does, without taking the scenes down one by one.
    std::fflush(nullptr);
    // _Exit runs no destructors and need not flush stdio, hence the fflush just before. The report
    // file is already closed, because `out` went out of scope with its block.
    std::_Exit(report.reached ? 0 : 1);
}
