#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Directory search. Names are compared without regard to letter case (A..Z as a..z).

// The real name of the entry (of any kind: file, directory, ...) whose name equals `name`
// without regard to case. When several do, the exact spelling wins, otherwise the first in byte
// order. A name holding '/', '*' or '?', or an empty name, finds nothing.
std::optional<std::string> FindEntry(std::string_view name);

// The names of all entries (of any kind) that end in `suffix` without regard to case, in byte
// order. A name must hold something before the suffix: ".VLS" alone is no image's file, since
// an image name is never empty.
std::vector<std::string> EntriesEndingWith(std::string_view suffix);

// Whether the two names are equal without regard to case.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// Whether `name` ends in `suffix` without regard to case and holds something before it: ".VLS"
// alone is no image's file, since an image name is never empty.
bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix);

// Of `names`, the one equal to `name` without regard to case: the exact spelling when it is
// there, otherwise the first in byte order.
std::optional<std::string> MatchIgnoringCase(const std::vector<std::string>& names, std::string_view name);

// The names of the entries (of any kind) of `folder`, in the order the file system gives them;
// none when the folder cannot be read. Safe on any thread; never ends the program.
std::vector<std::string> EntryNamesIn(const std::string& folder);

// The real name of the entry of `folder` equal to `name` without regard to case, chosen as
// MatchIgnoringCase chooses; empty when there is none or the folder cannot be read. Safe on
// any thread; never ends the program.
std::optional<std::string> FindEntryIn(const std::string& folder, std::string_view name);
