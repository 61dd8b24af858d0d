#pragma once

#include <string>

// What of a JPEG 2000 file's layout libvips' loader does not read right, judged from its image
// and tile size marker (SIZ) before libvips sees the file: an image or tile grid that does not
// start at the origin, or a component sampled at other than every pixel. libvips takes such a
// file's component for the picture and fills what the component lacks with memory it never
// wrote, other from one read to the next. Answers why the file at `path` is refused, or empty
// when it is not (and when it is no JPEG 2000 file at all, or its marker cannot be found, which
// libvips then judges itself).
std::string Jpeg2000LayoutProblem(const std::string& path);
