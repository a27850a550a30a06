#pragma once
// Text from outside the program (file names, audio tags) is not always UTF-8: a Latin-1 file
// name or a damaged tag holds bytes that JSON writers refuse and the text layout misreads.
// Such text is made valid once, where it enters.
#include <string>
#include <string_view>

namespace engine::Utf8 {

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValid(std::string_view text);

// The text with every byte that does not start a well-formed character replaced by U+FFFD;
// valid text comes back unchanged.
std::string Valid(std::string_view text);

}  // namespace engine::Utf8
