#include "platform/typed_text.h"

#include "platform/keyboard.h"

std::size_t TypeCharacter(std::string_view utf8, std::size_t at, std::vector<std::uint8_t>* bytes) {
  const auto first = static_cast<unsigned char>(utf8[at++]);
  if (first < 0x80) {
    bytes->push_back(first);
    return at;
  }
  // The bytes that continue a character of several are 10xxxxxx.
  while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) ++at;
  bytes->insert(bytes->end(), {keys::kExtended, keys::kCharacterOutsideAscii});
  return at;
}
