#pragma once
// The sprite atlases a UI template draws from, read from the template itself: every
// "sprite" reference of its nodes' components, of the styles they name (UIStyles) and of the
// templates they include, without building anything. A screen asks for these pages ahead of
// its opening so that the frame that shows it does not decode them.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Atlas names ("Game" for "Game/star1"), each once, in the order first met; nothing for a
// template that cannot be read.
std::vector<std::string> TemplateAtlases(std::string_view templatePath);

}  // namespace engine
