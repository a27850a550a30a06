// The atlases a template draws from, read without building it: its nodes' sprites, the
// styles they name and the templates they include, each atlas once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/resources/Resources.h"
#include "engine/ui/TemplateAtlases.h"

namespace engine {
namespace {

TEST(TemplateAtlases, SpritesOfNodesStylesAndIncludesEachAtlasOnceInTheOrderMet) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zimvora-template-atlases-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Panel");
    std::filesystem::create_directories(root / "UI");
    // Each stream is a temporary, closed at the end of its statement, so the files are complete
    // before anything reads them.
    std::ofstream(root / "UI" / "Styles.json") << R"({"button": {"round": {"image": {"sprite": "Shapes/pill"}}}})";
    std::ofstream(root / "Panel" / "Row.json")
        << R"({"name": "Row", "components": [{"type": "Image", "sprite": "Covers/a"}]})";
    std::ofstream(root / "Panel" / "Screen.json") << R"({
        "name": "Screen",
        "components": [{"type": "Image", "sprite": "Game/bg"}, {"type": "Button", "style": "round"}],
        "children": [
            {"name": "Rows", "include": "Panel/Row"},
            {"name": "Icon", "components": [{"type": "Image", "sprite": "Game/star"}]},
            {"name": "Gone", "include": "Panel/Missing"},
            {"name": "Deep", "children": [{"name": "UI", "components": [{"type": "Image", "sprite": "UI/Sub/tick"}]}]}
        ]})";
    const std::filesystem::path before = Resources::Root();
    Resources::SetRoot(root);
    // Keeps resources loaded under the previous root from answering for the new one. The same is
    // done after the root is put back.
    Resources::ClearCache();
    // Game comes from bg, Shapes through the button's style, and Covers from the included row.
    // Game/star repeats an atlas and the missing include adds none. UI/Sub/tick shows that only
    // the last part of the path names the sprite.
    EXPECT_EQ(TemplateAtlases("Panel/Screen"), (std::vector<std::string>{"Game", "Shapes", "Covers", "UI/Sub"}));
    EXPECT_TRUE(TemplateAtlases("Panel/Missing").empty());
    Resources::SetRoot(before);
    Resources::ClearCache();
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace engine
