/*
 * Turns the text of a key script into a list of items, each holding key bytes, a screenshot path
 * or a click. ParseKeyScript walks the text once by byte position, skips line breaks and comment
 * lines, passes plain characters to TypeCharacter and hands braced text to ParseBraced, which
 * parses its argument or looks its name up in a constant table. The first fault ends the parse
 * with a message and drops the items gathered so far.
 */
#include "platform/key_script.h"

#include <charconv>
#include <map>

#include "platform/keyboard.h"
#include "platform/typed_text.h"
#include "platform/video_memory.h"

namespace {

using KeyTable = std::map<std::string, std::vector<std::uint8_t>, std::less<>>;

const KeyTable& NamedKeys() {
  static const KeyTable named = {
      {"Enter", {keys::kEnter}},
      {"Esc", {keys::kEsc}},
      {"Backspace", {keys::kBackspace}},
      {"Tab", {keys::kTab}},
      {"Del", {keys::kExtended, keys::kDelete}},
      {"Ins", {keys::kExtended, keys::kInsert}},
      {"Home", {keys::kExtended, keys::kHome}},
      {"End", {keys::kExtended, keys::kEnd}},
      {"PgUp", {keys::kExtended, keys::kPageUp}},
      {"PgDn", {keys::kExtended, keys::kPageDown}},
      {"Up", {keys::kExtended, keys::kUp}},
      {"Down", {keys::kExtended, keys::kDown}},
      {"Left", {keys::kExtended, keys::kLeft}},
      {"Right", {keys::kExtended, keys::kRight}},
      {"F1", {keys::kExtended, keys::kF1}},
      {"F2", {keys::kExtended, keys::kF1 + 1}},
      {"F3", {keys::kExtended, keys::kF1 + 2}},
      {"F4", {keys::kExtended, keys::kF1 + 3}},
      {"F5", {keys::kExtended, keys::kF1 + 4}},
      {"F6", {keys::kExtended, keys::kF1 + 5}},
      {"F7", {keys::kExtended, keys::kF1 + 6}},
      {"F8", {keys::kExtended, keys::kF1 + 7}},
      {"F9", {keys::kExtended, keys::kF1 + 8}},
      {"F10", {keys::kExtended, keys::kF1 + 9}},
      {"F11", {keys::kExtended, keys::kF11}},
      {"F12", {keys::kExtended, keys::kF12}},
  };
  return named;
}

bool ParseByte(std::string_view text, std::uint8_t* value) {
  unsigned parsed = 0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // The whole text must be digits: "12x" stops short of the end, "256" is over the range, and
  // empty text or a sign is a fault.
  if (fault != std::errc{} || end != text.data() + text.size() || parsed > 255) return false;
  *value = static_cast<std::uint8_t>(parsed);
  return true;
}

// `limit` is exclusive, so a width of 640 admits 0 to 639. `*value` may already be overwritten
// when this answers false.
bool ParseCoordinate(std::string_view text, int limit, int* value) {
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return fault == std::errc{} && end == text.data() + text.size() && *value >= 0 && *value < limit;
}

// "X,Y" inside the 640 x 480 screen.
bool ParseScreenPoint(std::string_view text, ScreenPoint* at) {
  const std::size_t comma = text.find(',');
  return comma != std::string_view::npos && ParseCoordinate(text.substr(0, comma), video::kWidth, &at->x) &&
         ParseCoordinate(text.substr(comma + 1), video::kHeight, &at->y);
}

// One braced item, without its braces.
bool ParseBraced(std::string_view inside, KeyScriptItem* item, std::string* error) {
  if (inside == "{" || inside == "}") {
    item->keyBytes = {static_cast<std::uint8_t>(inside[0])};
    return true;
  }
  const std::size_t space = inside.find(' ');
  const std::string_view word = inside.substr(0, space);
  // Without the test, npos + 1 would wrap to 0 and make the whole item its own argument.
  const std::string_view argument = space == std::string_view::npos ? std::string_view{} : inside.substr(space + 1);
  if (word == "Screenshot" && !argument.empty()) {
    item->screenshotPath = std::string(argument);
    return true;
  }
  // A malformed or off-screen point falls through to the name lookup, so {Click 640,0} is reported
  // as an unknown key.
  if (ScreenPoint at; word == "Click" && ParseScreenPoint(argument, &at)) {
    item->click = at;
    return true;
  }
  std::uint8_t byte = 0;
  if (word == "Byte" && ParseByte(argument, &byte)) {
    item->keyBytes = {byte};
    return true;
  }
  // {Ext 59} gives the bytes 0, 59, the same as {F1}.
  if (word == "Ext" && ParseByte(argument, &byte)) {
    item->keyBytes = {keys::kExtended, byte};
    return true;
  }
  // The lookup takes the whole text, case included, so {Enter 2} and {enter} both fail.
  if (const auto named = NamedKeys().find(inside); named != NamedKeys().end()) {
    item->keyBytes = named->second;
    return true;
  }
  *error = "unknown key {" + std::string(inside) + "}";
  return false;
}

}  // namespace

Outcome<std::vector<KeyScriptItem>> ParseKeyScript(std::string_view text) {
  std::vector<KeyScriptItem> items;
  bool lineStart = true;
  bool afterCharacter = false;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (c == '\n' || c == '\r') {
      afterCharacter = false;
      lineStart = true;
      ++at;
      continue;
    }
    if (lineStart && c == '#') {
      const std::size_t end = text.find('\n', at);
      // Stops on the line feed itself, which the next pass consumes; a lone carriage return does
      // not end a comment.
      at = end == std::string_view::npos ? text.size() : end;
      continue;
    }
    lineStart = false;
    KeyScriptItem item;
    if (c == '{') {
      // "{{" and "{}}" are the braces themselves; otherwise the item runs to the next '}'.
      const bool literalOpen = at + 1 < text.size() && text[at + 1] == '{';
      // The search skips the first character inside, so in "{}}" the second '}' closes and the
      // first is the item.
      const std::size_t close = literalOpen ? at + 1 : text.find('}', at + 2);
      if (literalOpen) {
        item.keyBytes = {'{'};
        at += 2;
      } else if (close == std::string_view::npos) {
        // The position counts bytes from 1: "a{Enter" reports character 2.
        return Failure{"unclosed { at character " + std::to_string(at + 1)};
      } else {
        if (std::string error; !ParseBraced(text.substr(at + 1, close - at - 1), &item, &error)) return Failure{error};
        at = close + 1;
      }
    } else {
      // A character is typed as the window's text input delivers it.
      at = TypeCharacter(text, at, &item.keyBytes);
    }
    // Tests the source character, so a brace typed by "{{" also breaks a word: in "ab{{c" only b
    // is marked inWord.
    const bool character = c != '{';
    item.inWord = character && afterCharacter;
    afterCharacter = character;
    items.push_back(std::move(item));
  }
  return items;
}
