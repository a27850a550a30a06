#pragma once
// The page the web build runs in, and the files fetched from beside it.
#include <string>
#include <string_view>
#include <vector>

namespace engine::web {

// An address relative to the page's own (the files served beside zimvora.html), made
// absolute: "streaming/mp3/1004.mp3" -> "http://host:port/streaming/mp3/1004.mp3".
std::string PageUrl(std::string_view relative);

// Stores a file fetched from beside the page at its path in the page's file system, where
// the code that wanted it reads it (a warning when it cannot).
bool KeepFile(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace engine::web
