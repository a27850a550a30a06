// Holds the order of the layers: every quoted #include in engine/ and game/ is checked
// against the stack written at the top of the README's layout section. A folder may
// include itself, anything of a layer below it and the engine; never a layer above it or
// a sibling. The engine includes only itself.
//
//   app → screens → gameplay → audio → net → services → data → frame → core → engine
//
// Inside screens/, common/ is the kit every screen builds on; the screen folders above it
// (ingame/, home/, progression/, settings/, …) never include one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Unit {
    std::string name;  // "engine", "core", "screens/common", "screens/home", ...
    int rank;          // higher ranks may include lower ones
};

// The stack, bottom first. Folders sharing a rank are siblings.
int RankOf(const std::string& top) {
    static const std::vector<std::string> stack = {"engine", "core",  "frame",    "data",    "services",
                                                   "net",    "audio", "gameplay", "screens", "app"};
    for (size_t i = 0; i < stack.size(); ++i)
        if (stack[i] == top) return static_cast<int>(i) * 2;
    return -1;
}

// The unit of a path relative to the source root ("game/data/UserData.h") or of an include
// path ("data/UserData.h", "engine/core/Log.h"). Nothing for paths outside the stack.
std::optional<Unit> UnitOf(std::string path) {
    if (path.rfind("game/", 0) == 0) path = path.substr(5);
    const auto slash = path.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string top = path.substr(0, slash);
    const int rank = RankOf(top);
    if (rank < 0) return std::nullopt;
    if (top != "screens") return Unit{top, rank};
    const auto next = path.find('/', slash + 1);
    if (next == std::string::npos) return std::nullopt;
    const std::string sub = path.substr(slash + 1, next - slash - 1);
    if (sub == "common") return Unit{"screens/common", rank};
    return Unit{"screens/" + sub, rank + 1};
}

bool Allowed(const Unit& from, const Unit& to) {
    if (from.name == to.name) return true;
    if (from.name == "engine") return false;
    return to.rank < from.rank;
}

std::vector<std::string> Violations(const fs::path& root) {
    std::vector<std::string> found;
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    for (const char* top : {"engine", "game"}) {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(root / top)) {
            const auto ext = e.path().extension();
            if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const std::string rel = fs::relative(file, root).generic_string();
            std::optional<Unit> from =
                rel.rfind("engine/", 0) == 0 ? std::optional<Unit>(Unit{"engine", 0}) : UnitOf(rel);
            if (!from) {
                found.push_back(rel + ": not in any layer");
                continue;
            }
            std::ifstream in(file);
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                const std::string target = m[1];
                const std::optional<Unit> to = UnitOf(target);
                if (!to) {
                    found.push_back(rel + ":" + std::to_string(n) + ": \"" + target + "\" is in no layer");
                    continue;
                }
                if (!Allowed(*from, *to))
                    found.push_back(rel + ":" + std::to_string(n) + ": " + from->name + " includes " + to->name +
                                    " (\"" + target + "\")");
            }
        }
    }
    return found;
}

}  // namespace

TEST(LayerOrder, UnitsAndRules) {
    const struct {
        const char* from;
        const char* include;
        bool allowed;
    } cases[] = {
        {"game/app/GameApp.cpp", "screens/home/SongPanel.h", true},
        {"game/screens/home/SongPanel.cpp", "screens/common/Kit.h", true},
        {"game/screens/home/SongPanel.cpp", "screens/ingame/GamePanel.h", false},
        {"game/screens/common/Kit.cpp", "screens/home/SongPanel.h", false},
        {"game/gameplay/Player.cpp", "audio/AudioManager.h", true},
        {"game/audio/AudioManager.cpp", "net/WebRequestManager.h", true},
        {"game/net/WebRequestManager.cpp", "audio/AudioManager.h", false},
        {"game/audio/AudioManager.cpp", "gameplay/GameCtrl.h", false},
        {"game/services/VibrateTool.cpp", "data/UserDataCtrl.h", true},
        {"game/data/UserData.cpp", "services/TrackingManager.h", false},
        {"game/frame/BasePanel.cpp", "core/GameCommons.h", true},
        {"game/frame/BasePanel.cpp", "app/GameLinks.h", false},
        {"game/core/AppConstant.cpp", "engine/platform/Device.h", true},
        {"game/core/AppConstant.cpp", "frame/MessageManager.h", false},
        {"engine/ui/Text.cpp", "engine/core/Log.h", true},
    };
    for (const auto& c : cases) {
        const auto from =
            std::string(c.from).rfind("engine/", 0) == 0 ? std::optional<Unit>(Unit{"engine", 0}) : UnitOf(c.from);
        const auto to = UnitOf(c.include);
        ASSERT_TRUE(from && to) << c.from << " -> " << c.include;
        EXPECT_EQ(Allowed(*from, *to), c.allowed) << c.from << " -> " << c.include;
    }
    // The engine never reaches the game.
    EXPECT_FALSE(Allowed(Unit{"engine", 0}, *UnitOf("core/GameCommons.h")));
}

TEST(LayerOrder, NoIncludeRunsAgainstTheStack) {
    const char* env = std::getenv("ZIMVORA_SOURCE");
    const std::vector<std::string> found = Violations(env ? fs::path(env) : fs::path(ZIMVORA_TEST_SOURCE_DIR));
    std::ostringstream out;
    for (const auto& v : found) out << "  " << v << "\n";
    EXPECT_TRUE(found.empty()) << found.size() << " includes against the layer order:\n" << out.str();
}
