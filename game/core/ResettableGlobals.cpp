#include "core/ResettableGlobals.h"

#include <algorithm>

namespace {
struct Entry {
    std::string name;
    ResettableGlobals::Phase phase;
    ResettableGlobals::Lifetime lifetime;
    std::function<void()> reset;
};
// A function-local list: static registrations run before main, in any order of files.
std::vector<Entry>& List() {
    static std::vector<Entry> list;
    return list;
}
}  // namespace

void ResettableGlobals::Register(const std::string& name, Phase phase, Lifetime lifetime, std::function<void()> reset) {
    auto& list = List();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Entry& e) { return e.name == name; }), list.end());
    list.push_back({name, phase, lifetime, std::move(reset)});
}

void ResettableGlobals::ResetAll() {
    // A reset may create or register something anew: work on a copy, phase by phase.
    std::vector<Entry> todo = List();
    std::stable_sort(todo.begin(), todo.end(), [](const Entry& a, const Entry& b) { return a.phase < b.phase; });
    auto& list = List();
    list.erase(
        std::remove_if(list.begin(), list.end(), [](const Entry& e) { return e.lifetime == Lifetime::Instance; }),
        list.end());
    for (int p = 0; p <= static_cast<int>(Phase::Messages); ++p)
        for (auto it = todo.rbegin(); it != todo.rend(); ++it)
            if (static_cast<int>(it->phase) == p && it->reset) it->reset();
}

std::vector<std::string> ResettableGlobals::Names() {
    std::vector<std::string> names;
    for (const auto& e : List()) names.push_back(e.name);
    return names;
}
