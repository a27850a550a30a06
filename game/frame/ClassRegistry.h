#pragma once
// Screen controllers and views are created by class name (the panel table names the
// controller, the screen kind names the view). Each class registers a factory under its
// own name from its .cpp file:
//
//   REGISTER_LOGIC(GameLogic)     // in GameLogic.cpp
//   REGISTER_PANEL(GamePanel)     // in GamePanel.cpp
//   REGISTER_CLASS(SongItem)      // any other class that a name may refer to
//
// The macros register from static initialisers. The game library is built as an object
// library (game/CMakeLists.txt), so every object file is linked into the executable and
// the tests and no registration is dropped by the linker, as it would be from an archive.
// A class with a non-public constructor declares `friend class ClassRegistry;`.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "frame/BaseLogic.h"
#include "frame/BasePanel.h"

class ClassRegistry {
    struct Entry {
        std::function<std::unique_ptr<BaseLogic>()> makeLogic;
        std::function<std::unique_ptr<BasePanel>()> makePanel;
    };

public:
    template <class T>
    static bool Register(std::string_view name, bool warnTwice = true) {
        Entry e;
        if constexpr (std::is_base_of_v<BaseLogic, T>) {
            static_assert(!std::is_abstract_v<T>, "a registered controller must be a concrete class");
            e.makeLogic = [] { return std::unique_ptr<BaseLogic>(new T()); };
        } else if constexpr (std::is_base_of_v<BasePanel, T>) {
            static_assert(!std::is_abstract_v<T>, "a registered view must be a concrete class");
            e.makePanel = [] { return std::unique_ptr<BasePanel>(new T()); };
        }
        Add(name, std::move(e), warnTwice);
        return true;
    }
    static bool Exists(std::string_view name);
    // nullptr when no class has that name or it is not a controller (view).
    static std::unique_ptr<BaseLogic> CreateLogic(std::string_view name);
    static std::unique_ptr<BasePanel> CreatePanel(std::string_view name);
    static void Unregister(std::string_view name);  // tests

    // Tests: registers T under `name` for the scope's life, then puts back what was there.
    template <class T>
    class Scoped {
    public:
        explicit Scoped(std::string name) : name_(std::move(name)) {
            if (const Entry* e = Find(name_)) previous_ = std::make_unique<Entry>(*e);
            Register<T>(name_, false);
        }
        ~Scoped() {
            Unregister(name_);
            if (previous_) Add(name_, std::move(*previous_), false);
        }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        std::string name_;
        std::unique_ptr<Entry> previous_;
    };

private:
    static std::map<std::string, Entry, std::less<>>& Entries();  // built on first use
    static void Add(std::string_view name, Entry e, bool warnTwice = true);
    static const Entry* Find(std::string_view name);
};

#define ZV_REGISTER_NAMED_CLASS(T) [[maybe_unused]] static const bool zvRegistered_##T = ClassRegistry::Register<T>(#T)
#define REGISTER_LOGIC(T) ZV_REGISTER_NAMED_CLASS(T)
#define REGISTER_PANEL(T) ZV_REGISTER_NAMED_CLASS(T)
#define REGISTER_CLASS(T) ZV_REGISTER_NAMED_CLASS(T)
