// Screen framework: opening, reopening, closing, destroying, language refresh, click
// routing, the failure lines, and screens whose view cannot be built.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PanelTestSupport.h"
#include "core/Common.h"
#include "engine/ui/Text.h"
#include "frame/BaseLogic.h"
#include "frame/BasePanel.h"
#include "frame/ClassRegistry.h"
#include "frame/EventCallBack.h"
#include "frame/GameTools.h"
#include "frame/PanelConfig.h"
#include "frame/UIPanelManager.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

// Shared by controllers and views, which the framework creates by class name, so a test cannot
// hand them a sink of its own. One list also keeps the order of hooks across both kinds. SetUp
// empties it.
std::vector<std::string> g_log;
std::vector<int> g_clicks;

// A controller that writes every hook into g_log; its channel comes from the template.
template <PanelBtnType Channel>
class ProbeLogic : public BaseLogic {
public:
    // The comma operator makes the member initialiser log an entry and then yield "set". This
    // records the moment of construction, which has to come before the first hook.
    std::string fieldInit = (g_log.push_back("logic:fields"), "set");
    void SetLogicBtnType() override {
        g_log.push_back("logic:SetLogicBtnType");
        btnType = Channel;
    }
    // Stored as plain ints because some tests send ids that have no enumerator, such as 1299.
    void OnHandleCallBack(PanelBtnType t) override { g_clicks.push_back(static_cast<int>(t)); }
    void OnAwaken() override {
        // The channel is registered before OnAwaken.
        g_log.push_back(EventCallBack::Instance().btnCallBackDic.Contains(btnType) ? "logic:OnAwaken(registered)"
                                                                                   : "logic:OnAwaken");
    }
    void RegisterPanel() override { g_log.push_back("logic:RegisterPanel"); }
    // The entry is written before the base call, here and in the hooks below, so it stands ahead
    // of whatever the base goes on to trigger. Swapping the two lines could reverse the expected
    // order of controller and view.
    void OpenPanel() override {
        g_log.push_back("logic:OpenPanel");
        BaseLogic::OpenPanel();
    }
    void ClosePanel() override {
        g_log.push_back("logic:ClosePanel");
        BaseLogic::ClosePanel();
    }
    void ForeceRefresh() override {
        g_log.push_back("logic:ForeceRefresh");
        BaseLogic::ForeceRefresh();
    }
    void Dispose() override {
        g_log.push_back("logic:Dispose");
        BaseLogic::Dispose();
    }
};
using DiedProbeLogic = ProbeLogic<PanelBtnType::DiedPanel>;
using LackProbeLogic = ProbeLogic<PanelBtnType::LackPanel>;
using SecondDiedLogic = ProbeLogic<PanelBtnType::DiedPanel>;  // same channel as the first
using NoChannelLogic = ProbeLogic<PanelBtnType::None>;
using PassProbeLogic = ProbeLogic<PanelBtnType::PassPanel>;
using QuorProbeLogic = ProbeLogic<PanelBtnType::QuorPanel>;
using LanguageProbeLogic = ProbeLogic<PanelBtnType::LanguagePanel>;

class ProbePanel : public BasePanel {
public:
    engine::Transform* anchor = nullptr;
    // Looking up a child here shows that panelTrans is already set when the hook runs. The outcome
    // goes into the log, so a template without that child reads "no Anchor".
    void OnAwaken() override {
        anchor = panelTrans->Find("Anchor");
        g_log.push_back(std::string("view:OnAwaken ") + (anchor ? "found Anchor" : "no Anchor"));
    }
    void OnOpenPanel() override {
        g_log.push_back("view:OnOpenPanel");
        BasePanel::OnOpenPanel();
    }
    void RefreshLanguage() override {
        g_log.push_back("view:RefreshLanguage");
        BasePanel::RefreshLanguage();
    }
    void ClosePanel() override {
        g_log.push_back("view:ClosePanel");
        BasePanel::ClosePanel();
    }
    void Dispose() override {
        g_log.push_back("view:Dispose");
        BasePanel::Dispose();
    }
};

// Registered under a name that the table uses as a controller. The lookup by name therefore
// succeeds, and the failure has to come from the check on the base class.
class NotAScreen {};

// Destroys its own screen from its click handler, then keeps using itself.
class SelfDestroyLogic : public BaseLogic {
public:
    int handled = 0;
    void SetLogicBtnType() override { btnType = PanelBtnType::RewardPanel; }
    void OnHandleCallBack(PanelBtnType t) override {
        // The handler receives clicks for its whole block, so it has to pick out the one that
        // closes the screen.
        if (t != PanelBtnType::RewardPanel_CloseBtn) return;
        UIPanelManager::Instance().DestroyPanel(PanelType::RewardPanel);
        ++handled;  // still alive: freed at the next frame
        g_log.push_back("self:after destroy " + std::to_string(handled));
    }
};
// The view half of the same check: after the click returns, Click still reads panelType, so the
// view must survive the destruction that its own call set off.
class SelfDestroyView : public BasePanel {
public:
    void Click() {
        SendBtnClickMessage(PanelBtnType::RewardPanel_CloseBtn);
        g_log.push_back(std::string("view:after click ") + PanelTypeName(panelType).data());
    }
};

// Builds a world with a panel table of healthy and deliberately broken rows. The class
// registrations are members, so they exist before SetUp runs and last until after TearDown. A test
// opens a screen by kind; the row supplies layer, controller name and template, while the view
// class is looked up under the kind's own name.
class PanelFrameworkTest : public FrameWorld {
protected:
    void SetUp() override {
        FrameWorld::SetUp();
        g_log.clear();
        g_clicks.clear();
        WriteAsset("Panel/Probe.json", R"({ "name": "Probe", "rect": { "anchor": "stretch" },
            "children": [ { "name": "Anchor", "rect": { "anchor": "center", "size": [600, 400] } } ] })");
        auto table = std::make_unique<PanelConfigScriptObject>();
        auto row = [&](PanelType t, PanelLayer l, const char* logic, const char* path) {
            table->panelArr.push_back({t, l, logic, path});
        };
        row(PanelType::DiedPanel, PanelLayer::SeondLayer, "DiedProbeLogic", "Panel/Probe");
        row(PanelType::LackPanel, PanelLayer::ThirdLayer, "LackProbeLogic", "Panel/Probe");
        // No class is registered as "NoSuchLogic", so this row fails at the name lookup, whereas
        // the next one fails at the type check.
        row(PanelType::PausePanel, PanelLayer::FirstLayer, "NoSuchLogic", "Panel/Probe");
        row(PanelType::SignPanel, PanelLayer::FirstLayer, "NotAScreen", "Panel/Probe");
        row(PanelType::QuorPanel, PanelLayer::FirstLayer, "QuorProbeLogic", "Panel/Probe");  // no view class
        // SetUp writes no such template, so the controller can be created but its view cannot. One
        // test adds the file later to see the screen recover.
        row(PanelType::PassPanel, PanelLayer::FirstLayer, "PassProbeLogic", "Panel/Missing");
        // This controller claims the same channel as the one for DiedPanel, which sets up the
        // clash when both are open.
        row(PanelType::TipPanel, PanelLayer::FirstLayer, "SecondDiedLogic", "Panel/Probe");
        row(PanelType::SettingPanel, PanelLayer::FirstLayer, "NoChannelLogic", "Panel/Probe");
        row(PanelType::RewardPanel, PanelLayer::ThirdLayer, "SelfDestroyLogic", "Panel/Probe");
        row(PanelType::LanguagePanel, PanelLayer::SeondLayer, "LanguageProbeLogic", "Panel/Texts");
        // Four texts should be collected and one left out. "A" has a font of its own that must be
        // replaced, while ".1" sits below a listed text and must keep "Keep".
        WriteAsset("Panel/Texts.json", R"({ "name": "Texts", "rect": { "anchor": "stretch" },
            "components": [ { "type": "Text", "text": "root" } ],
            "children": [
              { "name": "A", "components": [ { "type": "Text", "text": "a", "font": "Custom" } ],
                "children": [ { "name": "A1", "components": [ { "type": "Text", "text": ".1", "font": "Keep" } ] },
                              { "name": "A2", "components": [ { "type": "Text", "text": "a2" } ] } ] },
              { "name": "B", "components": [ { "type": "Text", "text": "b" } ] } ] })");
        // Ownership of the table moves to the singleton, so the rows have to be complete by now;
        // the local pointer is empty afterwards.
        PanelConfigScriptObject::SetInstance(std::move(table));
    }

    // These names must equal the controller column of the table exactly, as the string is the sole
    // link between a row and its class.
    ClassRegistry::Scoped<DiedProbeLogic> r1{"DiedProbeLogic"};
    ClassRegistry::Scoped<LackProbeLogic> r2{"LackProbeLogic"};
    ClassRegistry::Scoped<SecondDiedLogic> r3{"SecondDiedLogic"};
    ClassRegistry::Scoped<NoChannelLogic> r4{"NoChannelLogic"};
    ClassRegistry::Scoped<NotAScreen> r5{"NotAScreen"};
    ClassRegistry::Scoped<SelfDestroyLogic> r6{"SelfDestroyLogic"};
    ClassRegistry::Scoped<PassProbeLogic> r7{"PassProbeLogic"};
    ClassRegistry::Scoped<QuorProbeLogic> r8{"QuorProbeLogic"};
    ClassRegistry::Scoped<LanguageProbeLogic> r9{"LanguageProbeLogic"};
    // From here the names are those of panel kinds, under which views are looked up. One view
    // class can serve several kinds.
    ClassRegistry::Scoped<ProbePanel> v8{"LanguagePanel"};
    ClassRegistry::Scoped<ProbePanel> v1{"DiedPanel"};
    ClassRegistry::Scoped<ProbePanel> v2{"LackPanel"};
    ClassRegistry::Scoped<ProbePanel> v3{"PassPanel"};
    ClassRegistry::Scoped<ProbePanel> v4{"TipPanel"};
    ClassRegistry::Scoped<ProbePanel> v5{"SettingPanel"};
    ClassRegistry::Scoped<SelfDestroyView> v6{"RewardPanel"};
    ClassRegistry::Scoped<DiedProbeLogic> v7{"QuorPanel"};  // a class of that name, but a controller

    static UIPanelManager& M() { return UIPanelManager::Instance(); }
    // The last part of the path is the name of the template's root node, not the panel kind:
    // DiedPanel is found as "SecondLayer/Probe".
    static engine::GameObject* ScreenObject(const char* layer, const char* name) {
        return engine::GameObject::Find(std::string("Game/UIRoot/") + layer + "/" + name);
    }
    // Flattens the report into strings that can be compared in one go. An entry with "open" set to
    // "PassPanel" and a "shown" key becomes "open PassPanel (not shown)"; the presence of that key
    // decides, not its value.
    static std::vector<std::string> Screens() {
        std::vector<std::string> out;
        for (const auto& e : engine::Report::Root()["screens"]) {
            std::string s = e.contains("open")    ? "open " + e["open"].get<std::string>()
                            : e.contains("close") ? "close " + e["close"].get<std::string>()
                                                  : "destroy " + e["destroy"].get<std::string>();
            if (e.contains("shown")) s += " (not shown)";
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(PanelFrameworkTest, OpenBuildsOnceThenReopensWithOpenHooksOnly) {
    LogCapture log;
    M().OpenPanel(PanelType::DiedPanel);
    // The controller is complete and its channel registered before the view awakens, and both are
    // awake before the open hooks run. The language refresh comes last, as part of the opening.
    EXPECT_EQ(g_log, (std::vector<std::string>{"logic:fields", "logic:SetLogicBtnType", "logic:OnAwaken(registered)",
                                               "view:OnAwaken found Anchor", "logic:RegisterPanel", "logic:OpenPanel",
                                               "view:OnOpenPanel", "view:RefreshLanguage"}));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    engine::GameObject* obj = ScreenObject("SecondLayer", "Probe");  // layer 1, no "(Clone)"
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_EQ(obj->transform()->localPosition(), engine::Vector3::Zero());
    EXPECT_TRUE(M().IsOpen(PanelType::DiedPanel));
    // Kept to prove below that reopening returns the same controller. Comparing pointers is
    // meaningful here because nothing is destroyed in between.
    BaseLogic* first = M().GetLogic(PanelType::DiedPanel);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->btnType, PanelBtnType::DiedPanel);
    EXPECT_EQ(first->panelLayer, PanelLayer::SeondLayer);
    EXPECT_EQ(first->uiPanel->panelType, PanelType::DiedPanel);

    g_log.clear();
    // Closing hides the screen in two ways: it deactivates the object and moves it to HidePos.
    // Reopening has to undo both, which is why the position is checked again after the next open.
    M().ClosePanel(PanelType::DiedPanel);
    EXPECT_EQ(g_log, (std::vector<std::string>{"logic:ClosePanel", "view:ClosePanel"}));
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_EQ(obj->transform()->localPosition(), Common::HidePos);
    EXPECT_FALSE(M().IsOpen(PanelType::DiedPanel));

    g_log.clear();
    M().OpenPanel(PanelType::DiedPanel);
    M().OpenPanel(PanelType::DiedPanel);  // already open: the open hooks run again
    EXPECT_EQ(g_log, (std::vector<std::string>{"logic:OpenPanel", "view:OnOpenPanel", "view:RefreshLanguage",
                                               "logic:OpenPanel", "view:OnOpenPanel", "view:RefreshLanguage"}));
    EXPECT_EQ(M().GetLogic(PanelType::DiedPanel), first);
    EXPECT_EQ(ScreenObject("SecondLayer", "Probe"), obj);
    // A single child shows that three openings shared one instance of the template.
    EXPECT_EQ(game_->transform()->Find("UIRoot/SecondLayer")->childCount(), 1);
    EXPECT_EQ(obj->transform()->localPosition(), engine::Vector3::Zero());
    // The report gets an entry for each call, so the second open of a screen that is already
    // showing is listed too.
    EXPECT_EQ(Screens(),
              (std::vector<std::string>{"open DiedPanel", "close DiedPanel", "open DiedPanel", "open DiedPanel"}));

    // Language refresh reaches open and closed screens alike, in registry order.
    M().OpenPanel(PanelType::LackPanel);
    // Leaves one screen open and one closed, so that the two pairs of refresh entries below cover
    // both states.
    M().ClosePanel(PanelType::LackPanel);
    g_log.clear();
    M().RefreshLanguage();
    EXPECT_EQ(g_log, (std::vector<std::string>{"logic:ForeceRefresh", "view:RefreshLanguage", "logic:ForeceRefresh",
                                               "view:RefreshLanguage"}));
}

TEST_F(PanelFrameworkTest, DestroyForgetsAndTheNextOpenBuildsAnew) {
    M().OpenPanel(PanelType::DiedPanel);
    // A Ptr reads as null once its object is destroyed, which a raw pointer could not show. The
    // delayed destruction is tracked through it.
    engine::Ptr<engine::GameObject> oldObj(ScreenObject("SecondLayer", "Probe"));
    BaseLogic* oldLogic = M().GetLogic(PanelType::DiedPanel);
    g_log.clear();
    M().DestroyPanel(PanelType::DiedPanel);
    EXPECT_EQ(g_log, (std::vector<std::string>{"logic:Dispose", "view:Dispose"}));
    // The registry entry and the channel go at once, although the scene object stays for a while.
    // This is what allows the same kind to be opened again straight away.
    EXPECT_EQ(M().GetLogic(PanelType::DiedPanel), nullptr);
    EXPECT_FALSE(EventCallBack::Instance().btnCallBackDic.Contains(PanelBtnType::DiedPanel));
    EXPECT_TRUE(oldObj != nullptr);  // lingers for 0.3 s

    LogCapture log;
    M().OpenPanel(PanelType::DiedPanel);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);  // the channel registers again without "already exist"
    EXPECT_NE(M().GetLogic(PanelType::DiedPanel), nullptr);
    (void)oldLogic;
    // The old object is still waiting for its delay to run out and the new one has been added
    // beside it, hence two children.
    EXPECT_EQ(game_->transform()->Find("UIRoot/SecondLayer")->childCount(), 2);
    // A frame lasts 1/64 s here: 19 frames make 0.296875 s, just short of the 0.3 s delay, and the
    // twentieth passes it.
    Frames(19);  // 0.297 s
    EXPECT_TRUE(oldObj != nullptr);
    Frames(1);  // 0.3125 s
    EXPECT_TRUE(oldObj == nullptr);
    // The delayed destruction must hit the old object alone; its replacement has the same name and
    // parent and has to remain.
    EXPECT_NE(ScreenObject("SecondLayer", "Probe"), nullptr);
    EXPECT_EQ(Screens(), (std::vector<std::string>{"open DiedPanel", "destroy DiedPanel", "open DiedPanel"}));

    // Dispose takes every screen down and empties the registry.
    M().OpenPanel(PanelType::LackPanel);
    M().Dispose();
    // Both registries are empty before a frame has passed, while the scene objects need the same
    // delay as a single destroy. The child counts are therefore checked after 20 more frames.
    EXPECT_TRUE(M().panelDic.empty());
    EXPECT_TRUE(EventCallBack::Instance().btnCallBackDic.empty());
    Frames(20);
    EXPECT_EQ(game_->transform()->Find("UIRoot/SecondLayer")->childCount(), 0);
    EXPECT_EQ(game_->transform()->Find("UIRoot/ThirdLayer")->childCount(), 0);
}

TEST_F(PanelFrameworkTest, ClickRoutingByBlock) {
    M().OpenPanel(PanelType::DiedPanel);
    M().OpenPanel(PanelType::LackPanel);
    auto& dispatcher = EventCallBack::Instance();
    // The hundreds of an id select the channel: 502 goes to 500, and 1299 goes to 1200 although it
    // has no enumerator. The channel's own id, 1200, counts as a click like the others. The
    // handler gets the full id, not the channel.
    dispatcher.OnHandleBtnClick(PanelBtnType::DiePanel_NoBtn);
    dispatcher.OnHandleBtnClick(PanelBtnType::LackPanel_Claim);
    dispatcher.OnHandleBtnClick(static_cast<PanelBtnType>(1299));
    dispatcher.OnHandleBtnClick(PanelBtnType::LackPanel);
    EXPECT_EQ(g_clicks, (std::vector<int>{502, 1202, 1299, 1200}));
    EXPECT_TRUE(EventCallBack::IsSameType(PanelBtnType::DiedPanel, PanelBtnType::DiePanel_NoBtn));
    EXPECT_FALSE(EventCallBack::IsSameType(PanelBtnType::GradePanel, PanelBtnType::DiePanel_NoBtn));

    // A view's click goes through the same route.
    M().GetLogic(PanelType::DiedPanel)->uiPanel->SendBtnClickMessage(PanelBtnType::DiePanel_RestartBtn);
    EXPECT_EQ(g_clicks.back(), 501);

    // Several channels in one block: the first in the registry's enumeration order wins,
    // and a freed slot is taken by the next registration.
    std::vector<std::string> got;
    // The two open screens hold channels in the same blocks. They have to be dropped first, or the
    // registration for DiedPanel below would be refused as a duplicate.
    EventCallBack::ResetForTests();
    auto& d = EventCallBack::Instance();
    d.RegisterEventCallBack(PanelBtnType::DiedPanel, [&](PanelBtnType) { got.push_back("500"); });
    d.RegisterEventCallBack(PanelBtnType::DiePanel_RestartBtn, [&](PanelBtnType) { got.push_back("501"); });
    d.OnHandleBtnClick(PanelBtnType::DiePanel_NoBtn);
    d.RemoveEventCallBack(PanelBtnType::DiedPanel);
    // Takes the place that 500 left in front of 501. It therefore receives the next click in that
    // block, although it was registered later.
    d.RegisterEventCallBack(static_cast<PanelBtnType>(550), [&](PanelBtnType) { got.push_back("550"); });
    d.OnHandleBtnClick(PanelBtnType::DiePanel_NoBtn);
    EXPECT_EQ(got, (std::vector<std::string>{"500", "550"}));
}

// Runs a table of failing calls and compares the complete log of each. The cases share one world
// and run in order, and the checks after the loop depend on the screens they leave behind, so a
// case cannot be moved or dropped without looking at those.
TEST_F(PanelFrameworkTest, FailureLines) {
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<LogLevel, std::string>> lines;
    } cases[] = {
        {"no table row",
         [] { M().OpenPanel(PanelType::GradePanel); },
         {{LogLevel::Error, "the config is not in dic"},
          {LogLevel::Error,
           "the panel type is not exist"
           "GradePanel"}}},
        {"controller class missing",
         [] { M().OpenPanel(PanelType::PausePanel); },
         {{LogLevel::Error, "the logicType is null or is not the subClass of baselogic"}}},
        {"controller name of another class",
         [] { M().OpenPanel(PanelType::SignPanel); },
         {{LogLevel::Error, "the logicType is null or is not the subClass of baselogic"}}},
        {"view name of a controller class",
         [] { M().OpenPanel(PanelType::QuorPanel); },
         {{LogLevel::Error,
           "the panelType is null or the panelType is subClass of BasePanel"
           "QuorPanel"}}},
        {"template missing",
         [] { M().OpenPanel(PanelType::PassPanel); },
         {{LogLevel::Error,
           "the path obj is null, check the path"
           "Panel/Missing"},
          {LogLevel::Error,
           "the panel is null"
           "PassPanel"}}},
        {"close unregistered",
         [] { M().ClosePanel(PanelType::GamePanel); },
         {{LogLevel::Info,
           "the Panel type is not in dic"
           "GamePanel"}}},
        {"destroy unregistered",
         [] { M().DestroyPanel(PanelType::CelebratePanel); },
         {{LogLevel::Info,
           "the Panel type is not in dic"
           "CelebratePanel"}}},
        {"channel None",
         [] { M().OpenPanel(PanelType::SettingPanel); },
         {{LogLevel::Error, "the panelBtnType is none"}}},
        {"channel twice",
         [] {
             // This screen has to be open first so that the second finds the channel taken. The
             // error names the channel both controllers use, DiedPanel, and not the TipPanel being
             // opened.
             M().OpenPanel(PanelType::DiedPanel);
             M().OpenPanel(PanelType::TipPanel);
         },
         {{LogLevel::Error,
           "the panel type is already exist"
           "DiedPanel"}}},
        {"click without channel",
         [] { EventCallBack::Instance().OnHandleBtnClick(PanelBtnType::GradePanel_CloseBtn); },
         {{LogLevel::Error,
           "the panelBtnType is none"
           "GradePanel_CloseBtn"}}},
        {"click of an unnamed kind",
         [] { EventCallBack::Instance().OnHandleBtnClick(static_cast<PanelBtnType>(1650)); },
         {{LogLevel::Error,
           "the panelBtnType is none"
           "1650"}}},
    };
    // Each case gets its own capture, so lines from earlier ones do not count. Warnings are left
    // out; for the other levels the whole list must match, so an extra line or a different order
    // fails as well.
    for (auto& c : cases) {
        LogCapture log;
        c.act();
        std::vector<std::pair<LogLevel, std::string>> got;
        for (const auto& l : log.Lines())
            if (l.level != LogLevel::Warning) got.emplace_back(l.level, l.text);
        EXPECT_EQ(got, c.lines) << c.what;
    }
    // Effects: nothing registered for a missing or wrong controller class; the controller is
    // registered when only its view failed; the first of two channels is kept.
    EXPECT_EQ(M().GetLogic(PanelType::GradePanel), nullptr);
    EXPECT_EQ(M().GetLogic(PanelType::PausePanel), nullptr);
    EXPECT_EQ(M().GetLogic(PanelType::SignPanel), nullptr);
    ASSERT_NE(M().GetLogic(PanelType::QuorPanel), nullptr);
    // The controller exists without a view. Code that goes through GetLogic must therefore be
    // ready for a null uiPanel.
    EXPECT_EQ(M().GetLogic(PanelType::QuorPanel)->uiPanel, nullptr);
    ASSERT_NE(M().GetLogic(PanelType::PassPanel), nullptr);
    EXPECT_FALSE(M().IsOpen(PanelType::PassPanel));
    // A controller without a channel is still registered as a screen; it just has no entry in the
    // click dispatcher, as the check on None confirms.
    EXPECT_NE(M().GetLogic(PanelType::SettingPanel), nullptr);
    EXPECT_FALSE(EventCallBack::Instance().btnCallBackDic.Contains(PanelBtnType::None));
    g_clicks.clear();
    // Both controllers on this channel would append to g_clicks, so a single 502 shows that one of
    // them was reached and not both.
    EventCallBack::Instance().OnHandleBtnClick(PanelBtnType::DiePanel_NoBtn);
    EXPECT_EQ(g_clicks, (std::vector<int>{502}));
    // Every opening is reported; those that showed nothing say so.
    const auto screens = Screens();
    // Searched by membership, since the successful openings of the other cases stand between these
    // entries.
    for (const char* failed :
         {"open GradePanel (not shown)", "open PausePanel (not shown)", "open SignPanel (not shown)",
          "open QuorPanel (not shown)", "open PassPanel (not shown)"})
        EXPECT_NE(std::find(screens.begin(), screens.end(), failed), screens.end()) << failed;
    EXPECT_NE(std::find(screens.begin(), screens.end(), "open DiedPanel"), screens.end());
    // The failed template: the view was never awakened.
    for (const auto& line : g_log) EXPECT_NE(line, "view:OnAwaken no Anchor");
}

TEST_F(PanelFrameworkTest, ScreenWithoutViewStaysHarmless) {
    M().OpenPanel(PanelType::PassPanel);  // template missing
    M().OpenPanel(PanelType::QuorPanel);  // no view class
    M().OpenPanel(PanelType::DiedPanel);
    // The first attempts, with their own hooks and errors, lie before this point. What follows
    // covers repeated use of screens that are already registered but have no view.
    g_log.clear();
    LogCapture log;
    // Opening again retries the view and fails again. It logs "the panel is null" for PassPanel,
    // but the line about the missing path does not come back.
    M().OpenPanel(PanelType::PassPanel);
    M().OpenPanel(PanelType::QuorPanel);
    M().ClosePanel(PanelType::PassPanel);
    M().RefreshLanguage();
    // No hook of a broken screen runs; the healthy screen is refreshed as usual.
    EXPECT_EQ(g_log, (std::vector<std::string>{"logic:ForeceRefresh", "view:RefreshLanguage"}));
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{"the panel is null"
                                        "PassPanel",
                                        "the panelType is null or the panelType is subClass of BasePanel"
                                        "QuorPanel"}));
    // Closing PassPanel came after this opening and still added no entry, because there was
    // nothing on show to close.
    EXPECT_EQ(Screens().back(), "open QuorPanel (not shown)");
    // Destroying works without a view as well and forgets the controller.
    M().DestroyPanel(PanelType::PassPanel);
    EXPECT_EQ(M().GetLogic(PanelType::PassPanel), nullptr);
    // Once the template exists, the next opening builds the screen.
    WriteAsset("Panel/Missing.json", R"({ "name": "Late", "rect": { "anchor": "stretch" } })");
    // With the old controller gone, this opening starts from nothing and now finds the template
    // written just above.
    M().OpenPanel(PanelType::PassPanel);
    EXPECT_TRUE(M().IsOpen(PanelType::PassPanel));
    M().Dispose();
}

TEST_F(PanelFrameworkTest, ScreenDestroyingItselfFromItsHandler) {
    M().OpenPanel(PanelType::RewardPanel);
    // The cast confirms that the view registered for this kind was really the one built. The raw
    // pointer is good for the click below but must not be used once frames have run, since the
    // view is freed then.
    auto* view = dynamic_cast<SelfDestroyView*>(M().GetLogic(PanelType::RewardPanel)->uiPanel.get());
    ASSERT_NE(view, nullptr);
    g_log.clear();
    view->Click();  // controller and view must outlive their own handlers
    // Clicks are delivered synchronously: the controller's handler finishes before
    // SendBtnClickMessage returns to the view.
    EXPECT_EQ(g_log, (std::vector<std::string>{"self:after destroy 1", "view:after click RewardPanel"}));
    EXPECT_EQ(M().GetLogic(PanelType::RewardPanel), nullptr);
    // Lets the postponed freeing of controller and view take place, so that the reopening below
    // cannot lean on the old pair.
    Frames(2);
    M().OpenPanel(PanelType::RewardPanel);
    EXPECT_TRUE(M().IsOpen(PanelType::RewardPanel));
}

TEST_F(PanelFrameworkTest, TextListFollowsTheLanguage) {
    M().OpenPanel(PanelType::LanguagePanel);
    BasePanel* view = M().GetLogic(PanelType::LanguagePanel)->uiPanel.get();
    ASSERT_NE(view, nullptr);
    // Depth-first, each node before its children; the ".1" text is left out.
    std::vector<std::string> texts;
    for (auto& t : view->textList) texts.push_back(t->text());
    // "a2" follows "a" as its child and comes before "b", the next sibling. A breadth-first walk
    // would give "b" before "a2".
    EXPECT_EQ(texts, (std::vector<std::string>{"root", "a", "a2", "b"}));
    const std::string font = GameTools::LoadFont();
    EXPECT_EQ(font, "Font/PangMenZhengDaoBiao");  // the player's language is index 1
    for (auto& t : view->textList) EXPECT_EQ(t->font(), font) << t->text();
    engine::Transform* trans = view->panelTrans.Get();
    auto* keep = trans->Find("A/A1")->gameObject()->GetComponent<engine::Text>();
    // A text left out of the list is also left out of the font change, so it still shows the font
    // from its template.
    EXPECT_EQ(keep->font(), "Keep");

    // A text added after the screen was built belongs to its owner, not to the list; a
    // listed text that is destroyed is skipped. Closed screens are refreshed too.
    engine::GameObject* late = engine::GameObject::Create("Late", trans, true);
    // Placed below the panel's root, where a fresh walk of the tree would find it. Its font
    // staying "Own" shows that the refresh works from the list gathered earlier.
    auto* lateText = late->AddComponent<engine::Text>();
    lateText->SetFont("Own");
    // Destroyed at once rather than after a delay, so the list entry for "b" already reads as null
    // in the loops below.
    engine::Scene::DestroyImmediate(trans->Find("B")->gameObject());
    M().ClosePanel(PanelType::LanguagePanel);
    // Overwrites the fonts with a wrong value first. Otherwise they would still be right from the
    // opening, and the check would pass even if the refresh did nothing.
    for (auto& t : view->textList)
        if (t) t->SetFont("Stale");
    M().RefreshLanguage();
    int refreshed = 0;
    for (auto& t : view->textList)
        if (t) {
            EXPECT_EQ(t->font(), font);
            ++refreshed;
        }
    // Four texts were listed and one was destroyed, so three remain. The count also keeps the loop
    // from passing with an empty list.
    EXPECT_EQ(refreshed, 3);
    EXPECT_EQ(keep->font(), "Keep");
    EXPECT_EQ(lateText->font(), "Own");
}

TEST(PanelConfigTest, TableRowsAndShippedTable) {
    engine::LogCapture log;
    auto t = PanelConfigScriptObject::FromJson(nlohmann::json::parse(R"({ "panelArr": [
        { "panelType": "GamePanel", "panelLayer": "FirstLayer", "LogicType": "GameLogic", "prefabPath": "Panel/A" },
        { "panelType": 5, "panelLayer": 2, "LogicType": "DiedLogic", "prefabPath": "Panel/Died" },
        { "panelType": "NoSuchPanel", "LogicType": "X" },
        { "panelType": "GamePanel", "panelLayer": "SeondLayer", "LogicType": "GameLogic", "prefabPath": "Panel/B" } ] })"),
                                               "test");
    // Rows are counted from zero, so "row 2" is the third one. It is dropped and the other three
    // stay, including the row that gives kind and layer as numbers.
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              (std::vector<std::string>{"the panel table test row 2: bad panelType"}));
    ASSERT_EQ(t.panelArr.size(), 3u);
    EXPECT_TRUE(t.panelDic.empty());  // built when enabled
    // Builds the dictionary from the array in row order. Both GamePanel rows stay in the array,
    // but they share one key, so "Panel/B" ends up in the lookup.
    t.OnEnable();
    ASSERT_NE(t.GetPanelConfigByType(PanelType::GamePanel), nullptr);
    EXPECT_EQ(t.GetPanelConfigByType(PanelType::GamePanel)->prefabPath, "Panel/B");  // later row replaces
    // The numeric form goes by enumerator value: 5 is read as DiedPanel and 2 as ThirdLayer.
    EXPECT_EQ(t.GetPanelConfigByType(PanelType::DiedPanel)->panelLayer, PanelLayer::ThirdLayer);
    // Removes the row error from above, so that the capture holds just what the failed lookup
    // writes.
    log.Clear();
    EXPECT_EQ(t.GetPanelConfigByType(PanelType::PausePanel), nullptr);
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, "the config is not in dic"));

    // The shipped table: one row per screen kind, controller "<Kind minus Panel>Logic",
    // template "Panel/<Kind>".
    engine::Resources::SetRoot(std::string(ZIMVORA_TEST_SOURCE_DIR) + "/assets");
    log.Clear();
    // Drops a table that may have been installed before, so that the next access loads one from
    // the asset root just set. The root has to be set first.
    PanelConfigScriptObject::ResetInstance();
    auto& shipped = PanelConfigScriptObject::Instance();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    const PanelType kinds[] = {PanelType::GamePanel,    PanelType::CelebratePanel, PanelType::SongPanel,
                               PanelType::SettingPanel, PanelType::DiedPanel,      PanelType::GradePanel,
                               PanelType::LoadingPanel, PanelType::TipPanel,       PanelType::RewardPanel,
                               PanelType::SignPanel,    PanelType::LackPanel,      PanelType::LanguagePanel,
                               PanelType::QuorPanel,    PanelType::PassPanel,      PanelType::PausePanel};
    // Equal sizes, together with the loop that finds each listed kind, rule out surplus rows. A
    // new screen kind must be added to this list as well as to the table.
    EXPECT_EQ(shipped.panelDic.size(), std::size(kinds));
    for (PanelType k : kinds) {
        const PanelConfig* row = shipped.GetPanelConfigByType(k);
        ASSERT_NE(row, nullptr) << PanelTypeName(k);
        std::string name(PanelTypeName(k));
        EXPECT_EQ(row->prefabPath, "Panel/" + name);
        // "Panel" has five letters, so "GamePanel" is cut to "Game" and becomes "GameLogic".
        EXPECT_EQ(row->LogicType, name.substr(0, name.size() - 5) + "Logic");
    }
    // Leaves no loaded table behind for tests that run later in the same process.
    PanelConfigScriptObject::ResetInstance();
}

}  // namespace
