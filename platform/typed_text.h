#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// How typed text, written in UTF-8, becomes key bytes (keyboard.h): the window's text input
// and the key scripts of the headless driver type alike.

// The key bytes of the character that starts at `at`, appended to `bytes`, and the position
// after it. A character of ASCII is its own code; any other character, however many bytes it
// takes, is the extended key kCharacterOutsideAscii, which no prompt inserts.
std::size_t TypeCharacter(std::string_view utf8, std::size_t at, std::vector<std::uint8_t>* bytes);
