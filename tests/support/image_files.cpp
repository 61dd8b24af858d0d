/*
 * Writes sample pictures as PGM, PPM or raw doubles, reads binary PGM and PPM back, and finds a
 * Python that has numpy and astropy. Wide PGM samples go high byte first, as the format demands.
 */
#include "tests/support/image_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

// The redirections are appended to the text, so in a compound command they cover only its last
// part.
bool CommandSucceeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::optional<std::string> PythonWithAstropy() {
  for (const std::string python : {"/usr/bin/python3", "python3"})
    if (CommandSucceeds(python + " -c 'import numpy, astropy.io.fits'")) return python;
  return std::nullopt;
}

void WritePgm(const std::string& name, const SamplePicture& picture, int maxval) {
  std::ofstream out(name, std::ios::binary);
  out << "P5\n" << picture.width << " " << picture.height << "\n" << maxval << "\n";
  for (double v : picture.samples) {
    // Clamps before the cast, which is undefined for values beyond int, and drops the fraction:
    // 99.9 becomes 99.
    const int sample = static_cast<int>(std::clamp(v, 0.0, static_cast<double>(maxval)));
    // With a maxval of 4095, sample 1000 is written as the bytes 3 and 232.
    if (maxval > 255) out.put(static_cast<char>(sample >> 8));
    out.put(static_cast<char>(sample & 0xFF));
  }
}

void WritePpm(const std::string& name, int width, int height, const std::vector<std::uint8_t>& rgb) {
  std::ofstream out(name, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

void WriteRawSamples(const std::string& name, const SamplePicture& picture) {
  std::ofstream out(name, std::ios::binary);
  for (double v : picture.samples) {
    char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);  // the machines this runs on are little-endian
    out.write(bytes, sizeof bytes);
  }
}

std::optional<Netpbm> ReadNetpbm(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::string magic;
  Netpbm picture;
  int maxval = 0;
  in >> magic >> picture.width >> picture.height >> maxval;
  // Skips exactly one separator byte, since a first sample of 10 or 32 would also look like white
  // space.
  in.get();
  if (!in || (magic != "P5" && magic != "P6")) return std::nullopt;
  picture.bands = magic == "P5" ? 1 : 3;
  const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height * picture.bands;
  for (std::size_t i = 0; i < count; ++i) {
    int sample = in.get();
    if (maxval > 255) sample = sample << 8 | in.get();
    picture.samples.push_back(sample);
  }
  // Reading past the end sets the fail state, so a file with too few samples gives nothing; extra
  // bytes are ignored.
  if (!in) return std::nullopt;
  return picture;
}
