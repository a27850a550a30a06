/*
 * Keeps one table from class name to factories, shared by registration and lookup. Add writes it,
 * and both Create methods go through Find, so an unknown name gives nullptr rather than an
 * exception.
 */
#include "frame/ClassRegistry.h"

#include <map>

#include "engine/core/Log.h"

// Built on first use, so registrations from any static initialiser find it ready.
std::map<std::string, ClassRegistry::Entry, std::less<>>& ClassRegistry::Entries() {
    static std::map<std::string, Entry, std::less<>> entries;
    return entries;
}

void ClassRegistry::Add(std::string_view name, Entry e, bool warnTwice) {
    auto& entries = Entries();
    if (warnTwice && entries.find(name) != entries.end())
        engine::Log::Warning("class registry: " + std::string(name) + " registered twice; the last one counts");
    // Replaces the whole entry, so both factories of an earlier registration are lost, not just
    // the one being supplied.
    entries[std::string(name)] = std::move(e);
}

const ClassRegistry::Entry* ClassRegistry::Find(std::string_view name) {
    auto& entries = Entries();
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : &it->second;
}

bool ClassRegistry::Exists(std::string_view name) { return Find(name) != nullptr; }

std::unique_ptr<BaseLogic> ClassRegistry::CreateLogic(std::string_view name) {
    const Entry* e = Find(name);
    // A view's entry leaves makeLogic empty, and calling an empty std::function would throw, hence
    // the second test.
    return e && e->makeLogic ? e->makeLogic() : nullptr;
}

std::unique_ptr<BasePanel> ClassRegistry::CreatePanel(std::string_view name) {
    const Entry* e = Find(name);
    return e && e->makePanel ? e->makePanel() : nullptr;
}

void ClassRegistry::Unregister(std::string_view name) {
    auto& entries = Entries();
    auto it = entries.find(name);
    if (it != entries.end()) entries.erase(it);
}
