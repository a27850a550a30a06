#pragma once
namespace engine {
// Registers the template factories of every engine component kind. Called once at start
// (and by tests that instantiate templates).
void RegisterEngineComponents();
}  // namespace engine
