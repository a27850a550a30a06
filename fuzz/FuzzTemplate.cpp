// A template resource: bounded JSON, then the tree of objects and components built from it.
#include <cstdint>
#include <string>

#include "app/GameApp.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/resources/Builtins.h"
#include "engine/resources/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static initialiser, so the components are registered once per process and not again for
    // each input.
    static const bool registered = [] {
        engine::Log::SetConsoleEnabled(false);
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        return true;
    }();
    (void)registered;
    const auto j = engine::JsonText::Parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, true);
    // Text that does not parse ends here, before any object is built.
    if (j.is_discarded()) return 0;
    std::string error;
    engine::GameObject* go = engine::TemplateLoader::Build(j, "fuzz", nullptr, &error);
    (void)go;
    // Empties the scene after each input, so objects built from one template do not pile up or
    // affect the next.
    engine::Scene::Get().Clear();
    return 0;
}
