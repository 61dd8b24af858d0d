/*
 * Lists directory entries and picks names from them with the letters A to Z matched in either
 * case. FindEntry and EntriesEndingWith read the current directory through AllEntries, which ends
 * the program on failure, while FindEntryIn uses EntryNamesIn, which returns whatever it could
 * read. Both lookups leave the choice among several spellings to MatchIgnoringCase.
 */
#include "platform/directory.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include <dirent.h>

#include "platform/posix_io.h"

namespace {

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The names of all entries of the current directory, "." and ".." included, in the order the
// file system gives them. A directory that cannot be read ends the program with its errno.
std::vector<std::string> AllEntries() {
  const std::string where = "current directory";
  std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir("."), &::closedir);
  if (!directory) FailWithErrno(errno, where, errno);
  std::vector<std::string> names;
  for (;;) {
    // readdir returns null both at the end and on failure; only errno tells them apart, so it is
    // cleared before each call.
    errno = 0;
    const dirent* entry = ::readdir(directory.get());
    if (entry == nullptr) break;
    names.emplace_back(entry->d_name);
  }
  if (errno != 0) FailWithErrno(errno, where, errno);
  return names;
}

}  // namespace

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
  // The strict comparison also keeps the subtraction from wrapping below zero.
  return name.size() > suffix.size() && EqualIgnoringCase(name.substr(name.size() - suffix.size()), suffix);
}

std::optional<std::string> MatchIgnoringCase(const std::vector<std::string>& names, std::string_view name) {
  std::optional<std::string> found;
  for (const std::string& entry : names) {
    if (!EqualIgnoringCase(entry, name)) continue;
    if (entry == name) return entry;
    // Keeping the smallest makes the result independent of directory order: for "A.VLS", "A.vls"
    // wins over "a.vls" whichever comes first.
    if (!found || entry < *found) found = entry;
  }
  return found;
}

std::vector<std::string> EntryNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.empty() ? "." : folder.c_str()), &::closedir);
  if (!directory) return names;
  while (const dirent* entry = ::readdir(directory.get())) names.emplace_back(entry->d_name);
  return names;
}

std::optional<std::string> FindEntryIn(const std::string& folder, std::string_view name) {
  return MatchIgnoringCase(EntryNamesIn(folder), name);
}

std::optional<std::string> FindEntry(std::string_view name) {
  if (name.empty() || name.find_first_of("/*?") != std::string_view::npos) return std::nullopt;
  return MatchIgnoringCase(AllEntries(), name);
}

std::vector<std::string> EntriesEndingWith(std::string_view suffix) {
  std::vector<std::string> names = AllEntries();
  std::erase_if(names, [suffix](const std::string& entry) { return !EndsWithIgnoringCase(entry, suffix); });
  std::sort(names.begin(), names.end());
  return names;
}
