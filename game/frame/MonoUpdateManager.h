#pragma once
// The one component that receives the frame loop's per-frame and late calls and fans them
// out to plain objects. Lists are immutable values: registering or removing builds a new
// list, so a dispatch in progress runs over the list as it was when it began.
#include <memory>
#include <vector>

#include "frame/Delegate.h"
#include "frame/MonoSingleton.h"

class MonoUpdateManager : public MonoSingleton<MonoUpdateManager> {
public:
    static constexpr const char* kObjectName = "MonoUpdateManager";
    const char* TypeName() const override { return "MonoUpdateManager"; }

    static void RegisterUpdate(const Action& updateCallBack);
    static void RegisterFixedUpdate(const Action& fixedUpdateCallBack);
    static void RegisterLateUpdate(const Action& lateUpdateCallBack);
    static void RemoveUpdate(const Action& updateCallBack);
    static void RemoveFixedUpdate(const Action& fixedUpdateCallBack);
    static void RemoveLateUpdate(const Action& lateUpdateCallBack);

    // Runs the fixed-step list (nothing registers one; kept for completeness).
    static void DispatchFixedUpdate();
    static size_t UpdateCount();

    MonoUpdateManager() {
        wantsUpdate = true;
        wantsLateUpdate = true;
    }
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    using List = std::shared_ptr<const std::vector<Action>>;
    static void Invoke(const List& list);
    static void Append(List& list, const Action& a);
    static void RemoveLast(List& list, const Action& a);
    // The lists are never destroyed: objects held in statics (the panel manager's screens)
    // remove their callbacks while the program exits, which may be after the lists' own
    // static storage would have been torn down.
    struct Lists {
        List update, fixedUpdate, lateUpdate;
    };
    static Lists& lists() {
        static Lists* const all = new Lists();
        return *all;
    }
};
