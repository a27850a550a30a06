/*
 * Writes small JSON templates into a temporary directory, instantiates them through Resources and
 * checks the resulting objects or the reported error. The fixture makes that directory the
 * resource root, and a test calls Write before it instantiates a path, given without the .json
 * ending. Resources, the scene and the log are shared by the whole process, so TearDown clears the
 * scene, deletes the directory and turns the console back on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/resources/Builtins.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Scene.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
class TemplateTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        RegisterEngineComponents();
        // The process id keeps test processes running at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("zimvora-tpl-" + std::to_string(::getpid()));
        fs::create_directories(dir / "Prefabs");
        Resources::SetRoot(dir);
        // Several tests fail on purpose, and their errors would clutter the output.
        Log::SetConsoleEnabled(false);
    }
    void TearDown() override {
        Scene::Get().Clear();
        fs::remove_all(dir);
        Log::SetConsoleEnabled(true);
    }
    void Write(const std::string& rel, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on file before
        // anything loads it. It creates no directories: only the root and Prefabs exist.
        std::ofstream(dir / rel) << text;
        // A path may be written more than once, as Prefabs/Bad.json is below; a cached copy would
        // answer for the earlier text.
        Resources::ClearCache();
    }
};
}  // namespace

TEST_F(TemplateTest, InstantiateNamesTheCopyWithCloneSuffixAndBuildsComponents) {
    Write("Prefabs/Rig.json", R"({"name":"Rig","position":[0,5,-2.5],"rotation":[20,0,0],
        "components":[{"type":"Camera","fieldOfView":50}],
        "children":[{"name":"Music","components":[{"type":"AudioSource","loop":true}]}]})");
    GameObject* go = Resources::Instantiate("Prefabs/Rig");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name(), "Rig(Clone)");
    ASSERT_NE(go->GetComponent<Camera>(), nullptr);
    EXPECT_EQ(go->GetComponent<Camera>()->fieldOfView, 50);
    // Found by its plain name: the (Clone) suffix goes on the root only.
    auto* music = go->transform()->Find("Music");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->gameObject()->GetComponent<AudioSource>()->loop);
    // The angle may be converted on its way through the transform, hence the tolerance.
    EXPECT_NEAR(go->transform()->localEulerAngles().x, 20, 1e-3f);
    // A second copy is a separate object.
    GameObject* again = Resources::Instantiate("Prefabs/Rig");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, go);
}

TEST_F(TemplateTest, ErrorsNameTheFileAndTheNodePath) {
    // An expected message holds the file, the node path from the root and the reason; a fault in
    // child B of A reads A/B.
    const struct {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"name":"A","children":[{"name":"B","colour":1}]})", "Prefabs/Bad.json: A/B: unknown key 'colour' in node"},
        {R"({"name":"A","components":[{"type":"Camera","fov":1}]})",
         "Prefabs/Bad.json: A: unknown key 'fov' in Camera"},
        {R"({"name":"A","components":[{"type":"Nope"}]})", "Prefabs/Bad.json: A: unknown component type 'Nope'"},
        {R"({"name":"A","position":[1,2]})", "Prefabs/Bad.json: A: 'position' must be [x, y, z] or a number"},
        {R"({"name":"A","rect":{"anchor":"middle"}})", "Prefabs/Bad.json: A (rect): unknown anchor preset 'middle'"},
    };
    for (const auto& c : cases) {
        Write("Prefabs/Bad.json", c.json);
        // A new capture for each case, so the count below covers this one attempt.
        LogCapture capture;
        const size_t before = Scene::Get().ObjectCount();
        EXPECT_EQ(Resources::Instantiate("Prefabs/Bad"), nullptr) << c.json;
        EXPECT_EQ(Scene::Get().ObjectCount(), before) << "a failed template leaves nothing behind";
        EXPECT_NE(Resources::LastError().find(c.expected), std::string::npos)
            << Resources::LastError() << "\nexpected: " << c.expected;
        // Exactly one error, even when the fault lies in a child: the levels above must not log it
        // again.
        EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    }
}

TEST_F(TemplateTest, IncludeBuildsAnotherTemplateAndAppliesOverrides) {
    // The including node gives a new name and a "pos" but no size, so the 200 x 96 must survive
    // from the button's own rect.
    Write("Prefabs/Button.json", R"({"name":"Button","rect":{"size":[200,96]},"children":[{"name":"Text"}]})");
    Write("Prefabs/Screen.json", R"({"name":"Screen","rect":{"anchor":"stretch"},
        "children":[{"include":"Prefabs/Button","name":"PlayBtn","rect":{"pos":[0,-300]}}]})");
    GameObject* root = GameObject::Create("Layer", nullptr, true);
    // The stretched screen takes its width from this parent, which is where the 720 at the end
    // comes from.
    root->rectTransform()->SetSizeDelta({720, 1560});
    GameObject* screen = Resources::Instantiate("Prefabs/Screen", root->transform());
    ASSERT_NE(screen, nullptr);
    // This path resolves only if the new name was applied and the button's own child was built.
    Transform* play = screen->transform()->Find("PlayBtn/Text");
    ASSERT_NE(play, nullptr);
    auto* btn = screen->transform()->Find("PlayBtn")->gameObject()->rectTransform();
    EXPECT_EQ(btn->sizeDelta(), Vector2(200, 96));
    EXPECT_EQ(btn->anchoredPosition(), Vector2(0, -300));
    EXPECT_EQ(screen->rectTransform()->rect().width, 720);
}

TEST_F(TemplateTest, MissingTemplateIsReportedToTheCaller) {
    EXPECT_EQ(Resources::Instantiate("Prefabs/Nothing"), nullptr);
    EXPECT_NE(Resources::LastError().find("Prefabs/Nothing"), std::string::npos);
    // A path that climbs out of the root yields no text.
    EXPECT_FALSE(Resources::LoadText("../etc/passwd").has_value());
}
