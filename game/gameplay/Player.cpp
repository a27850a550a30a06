/*
 * Builds one skin's ball from its model and poses it for a run or for display. Create looks up the
 * optional child parts once, and a part the model lacks stays null and is skipped later. Player
 * does not own the scene object through its destructor, so Dispose has to be called before a
 * Player is dropped. Showing a ball goes through SetPlayerState first, which restores its resting
 * place, and then PlayTweener, which sets the angles and may start the bob from there.
 */
#include "gameplay/Player.h"

#include <algorithm>
#include <cmath>

#include "core/Common.h"
#include "core/GameCommons.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "frame/GameTools.h"
#include "gameplay/GameCtrl.h"
#include "gameplay/RunMotion.h"
#include "gameplay/RunServices.h"

using namespace engine;

std::unique_ptr<Player> Player::Create(int id) {
    auto& rs = RunServices::Get();
    std::string path = rs.SkinPath(id);
    if (path.empty() && id != 1) {
        // An unknown skin (a tampered save) falls back to the default ball.
        Log::Warning("unknown skin id " + std::to_string(id) + ", using skin 1");
        // From here on the ball is skin 1 in every respect, playerID included, so a caller that
        // files balls by id must ask PlayerID() rather than reuse the id it passed in.
        id = 1;
        path = rs.SkinPath(1);
    }
    if (path.empty()) {
        Log::Error("no ball template for skin " + std::to_string(id) + ": the skin table has no path for it");
        return nullptr;
    }
    GameObject* obj = Resources::Instantiate("Players/" + path, GameCommons::PlayerTrans());
    if (!obj) {
        Log::Error("cannot build the ball \"Players/" + path + "\": " + Resources::LastError());
        return nullptr;
    }
    std::unique_ptr<Player> p(new Player());
    p->roateState = rs.SkinRotateState(id);
    p->playerObj = obj;
    p->playerTrans = obj->transform();
    obj->SetName(GameTools::RemoveName(obj->name()));
    p->playerTrans->SetLocalRotation(Quaternion::Identity());
    p->playerID = id;
    // The parts hang under "Bone001", else "body", else the root itself; the lookups below all
    // start from whichever was found.
    Transform* anchor = p->playerTrans->Find("Bone001");
    if (!anchor) anchor = p->playerTrans->Find("body");
    if (!anchor) anchor = p->playerTrans;
    if (Transform* t = anchor->Find("Trail")) p->trail = t->gameObject();
    p->shadowTrans = anchor->Find("TH_PlaneGlow_001");
    if (p->shadowTrans) p->shadowOriginPos = p->shadowTrans->localPosition();
    p->glowTrans = anchor->Find("TH_EF_PlayerGlow_001");
    p->effectTrans = anchor->Find("TH_TrailSmoke_001");
    // Without a separate body node animBody stays null and the jump pose is skipped, since scaling
    // the root would scale the whole model. The ears' starting angles are kept because each swing
    // is added to them, not to the last pose.
    if (id >= 23 && id <= 26 && anchor != p->playerTrans) {
        p->animBody = anchor;
        p->earL = anchor->Find("EarL");
        p->earR = anchor->Find("EarR");
        if (p->earL) p->earLRot = p->earL->localEulerAngles();
        if (p->earR) p->earRRot = p->earR->localEulerAngles();
    }
    Transform* t = p->playerTrans;
    if (id == 1 || (id >= 5 && id <= 18))
        t->SetLocalPosition({0, 0, 0});
    else if (id == 2) {
        t->SetLocalPosition({0, 0, 0});
        t->SetLocalEulerAngles({-30, 180, 0});
        t->SetLocalScale({1, 1, 1});
    } else if (id == 3 || id == 4) {
        t->SetLocalPosition({0, 0, 0});
        t->SetLocalEulerAngles({-25, 180, 0});
        t->SetLocalScale({1, 1, 1});
    } else if (id == 19) {
        t->SetLocalPosition({0, 0, 0});
        t->SetLocalEulerAngles({55, 0, 0});
    } else if (id == 23 || id == 24 || id == 26)
        t->SetLocalPosition({0, -0.4f, 0});
    else if (id == 25)
        t->SetLocalPosition({0, 0.4f, 0});
    // Read after the per-skin placement above, so later resets return skin 25 to y = 0.4, for
    // example, and not to 0.
    p->originalPos = t->localPosition();
    return p;
}

// Defined here, where RunMotion is a complete type, because the header only forward-declares it
// and unique_ptr needs the full type to delete bob.
Player::~Player() = default;

Vector3 Player::Pos() const { return playerTrans ? playerTrans->position() : Vector3{}; }
Vector3 Player::LocalPos() const { return playerTrans ? playerTrans->localPosition() : Vector3{}; }
void Player::SetLocalPos(Vector3 p) {
    if (playerTrans) playerTrans->SetLocalPosition(p);
}

void Player::SetOutlineColor(Color color) {
    outline = color;
    auto& rs = RunServices::Get();
    if (trail) rs.SetSharedColor(trail, "_TintColor", color * 1.5f);
    if (glowTrans) {
        const Color c = color * 2.0f;
        rs.Particles(glowTrans->gameObject(), &c, false, glowTrans->gameObject()->activeInHierarchy());
    }
}

void Player::UpdateAnimatorProgress(std::string_view aniName, float progress) {
    // The jump clips of skins 23-26 ("MH_Player_6_jump", "MH_Player_7_jump",
    // "MH_Player_8_jump", "Cat_jump") are one pose curve over the jump: the clip's own
    // playback stays stopped, the progress alone decides the pose.
    if (!animBody || aniName.empty()) return;
    // At progress 0 or 1 the squash is 1 and the body is 0.78 high and 1.14 wide. The squash is
    // gone by 0.12, and at 0.5 the body is 1.18 high and 0.92 wide with the ears swung by 35.
    const float f = std::clamp(progress, 0.0f, 1.0f);
    const float air = std::sin(f * 3.14159265f);                          // 0 at both ends, 1 at the top
    const float squash = std::max(0.0f, 1 - std::min(f, 1 - f) / 0.12f);  // near take-off and landing
    const float sy = 1 + 0.18f * air - 0.22f * squash;
    const float sxz = 1 - 0.08f * air + 0.14f * squash;
    animBody->SetLocalScale({sxz, sy, sxz});
    const float swing = 35 * air;
    if (earL) earL->SetLocalEulerAngles(earLRot + Vector3{-swing, 0, 0});
    if (earR) earR->SetLocalEulerAngles(earRRot + Vector3{-swing, 0, 0});
}

// True gives the display pose with the bob, false the plain pose. Only the angles are set back on
// false; the position is restored by SetPlayerState(true).
void Player::PlayTweener(bool state) {
    if (!playerTrans) return;
    if (shadowTrans) shadowTrans->gameObject()->SetActive(!state);
    Transform* t = playerTrans;
    const int id = playerID;
    // The old loop goes before y0 is read below, so that two loops never drive the same height.
    bob.reset();
    if (state) {
        if (id == 2)
            t->SetLocalEulerAngles({-50, 180, 0});
        else if (id == 3 || id == 4)
            t->SetLocalEulerAngles({-40, 180, 0});
        else if (id == 19 || id == 20)
            t->SetLocalEulerAngles({55, 0, 0});
        else if (id >= 23 && id <= 26)
            t->SetLocalEulerAngles({-40, -180, 0});
        if (id == 26) t->SetLocalPosition(t->localPosition() - Vector3{0, 1, 0});
        const float y0 = t->localPosition().y;
        // One cycle lasts two seconds: f climbs from 0 to 1 and falls back, and k bends it so the
        // ball leaves y0 slowly and is fastest near y = -1. At c = 0.5 and again at 1.5, k is
        // about 0.13. Only y is replaced, so x and z stay as others set them.
        bob = RunMotion::Loop([this, t, y0, c = 0.0f](float dt) mutable {
            c += dt;
            const float u = std::fmod(c, 2.0f);
            const float f = u < 1 ? u : 2 - u;
            const float k = 1 - std::sqrt(std::max(0.0f, 1 - f * f));
            Vector3 p = t->localPosition();
            p.y = y0 + (-1 - y0) * k;
            t->SetLocalPosition(p);
            Rotate(50);
        });
        return;
    }
    if (id == 2)
        t->SetLocalEulerAngles({-30, 180, 0});
    else if (id == 3 || id == 4)
        t->SetLocalEulerAngles({-25, 180, 0});
    else if (id == 19 || id == 20)
        t->SetLocalEulerAngles({25, 0, 0});
    else if (id == 23)
        t->SetLocalEulerAngles(GameCtrl::Instance().curState == GameState::GameRunning ? Vector3{0, 0, 0}
                                                                                       : Vector3{0, -180, 0});
    else if (id >= 24 && id <= 26)
        t->SetLocalEulerAngles({0, -180, 0});
    else
        t->SetLocalEulerAngles({0, 0, 0});
}

// curRoate is a rate per second, scaled by the frame time. Multiplying on the right turns the ball
// about its own x axis. The trail is a descendant and would spin along, so its world rotation is
// set again after each turn.
void Player::Rotate(float curRoate) {
    if (roateState == 1 || !playerTrans) return;
    playerTrans->SetLocalRotation(playerTrans->localRotation() *
                                  Quaternion::AngleAxis(curRoate * Time::deltaTime(), {1, 0, 0}));
    if (trail) trail->transform()->SetRotation(Quaternion::Euler(90, 0, 0));
}

void Player::SetShadowState(bool state) {
    const int id = playerID;
    // These skins have a tilt set by PlayTweener that must survive; the others drop whatever spin
    // Rotate has built up.
    const bool keep = id == 2 || id == 3 || id == 4 || id == 19 || id == 20 || (id >= 23 && id <= 26);
    if (!keep && playerTrans) playerTrans->SetLocalRotation(Quaternion::Identity());
    if (id == 20 && effectTrans) effectTrans->gameObject()->SetActive(!state);
    // The shadow is moved away here but switched off in PlayTweener. The two are independent, so
    // it shows only when both allow it. The glow is its opposite: on while the shadow is away.
    if (shadowTrans) shadowTrans->SetLocalPosition(state ? shadowOriginPos : Common::HidePos);
    if (glowTrans) glowTrans->gameObject()->SetActive(!state);
}

void Player::Reset() {
    if (trail) RunServices::Get().ClearTrail(trail);
    SetLocalPos(originalPos);
    SetShadowState(true);
    RestPose();
}

void Player::RestPose() {
    if (animBody) animBody->SetLocalScale(Vector3::One());
    if (earL) earL->SetLocalEulerAngles(earLRot);
    if (earR) earR->SetLocalEulerAngles(earRRot);
}

// The trail is cleared both ways so no streak is left from the old place to the new one. The glow
// goes off even when showing the ball; SetShadowState(false) brings it back.
void Player::SetPlayerState(bool state) {
    if (!playerObj) return;
    playerObj->SetActive(state);
    if (trail) RunServices::Get().ClearTrail(trail);
    if (glowTrans) glowTrans->gameObject()->SetActive(false);
    RestPose();
    if (!state)
        bob.reset();
    else
        SetLocalPos(originalPos);
}

void Player::Dispose() {
    // The bob goes first, as its loop holds the transform that is about to be destroyed. The null
    // pointers then turn later calls such as Pos or Rotate into harmless no-ops.
    bob.reset();
    if (playerObj) Scene::Destroy(playerObj);
    playerObj = nullptr;
    playerTrans = nullptr;
}
