#pragma once
// Helpers shared by the UI widgets' template factories.
#include <functional>
#include <string>

#include "engine/resources/Template.h"
#include "engine/ui/Layout.h"

namespace engine {

class GameObject;
class Transform;

namespace uitemplates {

// Reads key as one of `names` (index returned); records an error on another text.
int Choice(TemplateProps& p, std::string_view key, std::initializer_list<const char*> names, int def);
// "padding": n | [left, right, top, bottom].
RectOffset Padding(TemplateProps& p, std::string_view key);
TextAnchor Anchor(TemplateProps& p, std::string_view key, TextAnchor def);
// A reference to another node of the same template, resolved once the whole tree exists:
// "a/b" below the component's node, "/a/b" below the template's root ("/" the root itself),
// "." the node itself.
// `apply` gets the transform; a path that finds nothing is a template error.
void Reference(TemplateProps& p, GameObject& go, std::string_view key, std::function<void(Transform*)> apply);

}  // namespace uitemplates
}  // namespace engine
