#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "count/count_request.h"

// The count request that `korvalumetrika.count`'s keywords stand for, made from the Python values
// directly: the same request the command line's options make, checked by the same rules
// (CheckCountRequest). A keyword is the option's name with _ for - (`min_mu` for --min-mu); a
// pair is a tuple, an open side None, a flag True, and a list of pairs gives a window option once
// for each pair. Raises ValueError for an unknown keyword, a value of the wrong kind or a request
// the rules refuse.
CountRequest RequestOfKeywords(const pybind11::dict& keywords, const std::string& image);

// The keywords RequestOfKeywords takes, in the order of the command's options.
std::vector<std::string> CountKeywords();

// The keywords that choose the pixels to count, which a selection already is.
bool IsWindowKeyword(const std::string& keyword);
