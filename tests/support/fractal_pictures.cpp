/*
 * Draws fractals into pictures of one byte a pixel. The carpet, the cross and the triangle decide
 * each pixel alone, from the digits of its column and row. The Koch shapes first compute vertices
 * in real coordinates with y upwards, then turn them into rows counted downwards. The curve joins
 * its rounded vertices with lines, while the snowflake chains three curves into a closed outline
 * and fills it row by row.
 */
#include "tests/support/fractal_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The power must fit an int: 3^19 does, 3^20 does not.
int PowerOf(int base, int exponent) {
  int power = 1;
  for (int k = 0; k < exponent; ++k) power *= base;
  return power;
}

template <typename Kept>
FractalPicture ByBase3Digits(int level, Kept kept) {
  const int side = PowerOf(3, level);
  FractalPicture p{side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side, 0)};
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      bool in = true;
      // Takes the base-3 digits from the lowest up, and one refused pair drops the pixel. In the
      // carpet of level 2, (4, 3) has the pairs (1, 0) and (1, 1) and is left out; (3, 1) has (0,
      // 1) and (1, 0) and stays.
      for (int a = x, b = y, k = 0; k < level; ++k, a /= 3, b /= 3) in = in && kept(a % 3, b % 3);
      p.pixels[static_cast<std::size_t>(y) * side + x] = in ? 255 : 0;
    }
  return p;
}

struct Point {
  double x = 0, y = 0;
};

// The vertices of the curve from a to b, bending to the left of the way from a to b.
std::vector<Point> KochVertices(int generation, Point from, Point to) {
  std::vector<Point> points = {from, to};
  const double s = std::sqrt(3.0) / 2;
  for (int g = 0; g < generation; ++g) {
    // Each segment below adds its end but not its start, so only the very first point is put in
    // here and no shared vertex is doubled.
    std::vector<Point> next = {points.front()};
    for (std::size_t k = 1; k < points.size(); ++k) {
      const Point a = points[k - 1], b = points[k];
      const Point d{(b.x - a.x) / 3, (b.y - a.y) / 3};
      const Point first{a.x + d.x, a.y + d.y}, second{a.x + 2 * d.x, a.y + 2 * d.y};
      // The third d turned 60 degrees anticlockwise: between (0, 0) and (3, 0) the tip is (1.5,
      // 0.866).
      const Point tip{first.x + d.x * 0.5 - d.y * s, first.y + d.x * s + d.y * 0.5};
      next.insert(next.end(), {first, tip, second, b});
    }
    points = std::move(next);
  }
  return points;
}

// Nothing is clipped, so both ends must lie inside the picture.
void Line(FractalPicture& p, int x0, int y0, int x1, int y1) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  for (int error = dx + dy;;) {
    p.pixels[static_cast<std::size_t>(y0) * p.width + x0] = 255;
    if (x0 == x1 && y0 == y1) return;
    // Both tests use this one value, so a pass can step in x and y together: (0, 0) to (2, 1) goes
    // through (1, 1).
    const int twice = 2 * error;
    if (twice >= dy) error += dy, x0 += sx;
    if (twice <= dx) error += dx, y0 += sy;
  }
}

}  // namespace

FractalPicture SierpinskiCarpet(int level) {
  return ByBase3Digits(level, [](int a, int b) { return !(a == 1 && b == 1); });
}

FractalPicture VicsekFractal(int level) {
  return ByBase3Digits(level, [](int a, int b) { return a == 1 || b == 1; });
}

FractalPicture SierpinskiTriangle(int side) {
  FractalPicture p{side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side, 0)};
  // A binary digit that is 1 in both x and y drops the pixel: (1, 2) is kept, (3, 1) is not.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) p.pixels[static_cast<std::size_t>(y) * side + x] = (x & y) == 0 ? 255 : 0;
  return p;
}

FractalPicture KochCurve(int generation) {
  const int side = PowerOf(3, generation);
  FractalPicture p{side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side, 0)};
  const std::vector<Point> vertices = KochVertices(generation, {0, 0}, {static_cast<double>(side), 0});
  // The column of the base's last point, side, is folded onto the last column of the picture.
  const auto pixel = [side](const Point& v) {
    return std::pair{std::min(static_cast<int>(std::lround(v.x)), side - 1), side - 1 - static_cast<int>(std::lround(v.y))};
  };
  for (std::size_t k = 1; k < vertices.size(); ++k) {
    const auto [x0, y0] = pixel(vertices[k - 1]);
    const auto [x1, y1] = pixel(vertices[k]);
    Line(p, x0, y0, x1, y1);
  }
  return p;
}

FractalPicture FilledKochSnowflake(int generation) {
  const double side = PowerOf(3, generation), h = side * std::sqrt(3.0) / 2;
  // The triangle's corners clockwise, so that each curve stands out of it.
  const Point corners[3] = {{0, 0}, {side / 2, h}, {side, 0}};
  std::vector<Point> outline;
  for (int k = 0; k < 3; ++k) {
    const std::vector<Point> edge = KochVertices(generation, corners[k], corners[(k + 1) % 3]);
    // The last vertex is left off because the next edge starts with it.
    outline.insert(outline.end(), edge.begin(), edge.end() - 1);
  }
  // Zero is a valid start for all four bounds, since the corner (0, 0) is on the outline.
  double left = 0, right = 0, bottom = 0, top = 0;
  for (const Point& v : outline)
    left = std::min(left, v.x), right = std::max(right, v.x), bottom = std::min(bottom, v.y), top = std::max(top, v.y);
  const int width = static_cast<int>(std::ceil(right - left)) + 2, height = static_cast<int>(std::ceil(top - bottom)) + 2;
  FractalPicture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 0)};
  std::vector<double> crossings;
  for (int row = 0; row < height; ++row) {
    // Row 0 has its centre half a pixel above the top, which leaves the margin empty.
    const double y = top + 1 - (row + 0.5);
    crossings.clear();
    for (std::size_t k = 0; k < outline.size(); ++k) {
      const Point a = outline[k], b = outline[(k + 1) % outline.size()];
      // The half-open test counts a vertex lying on the row once where the outline passes through
      // it, and skips level edges, so the division is never by zero.
      if ((a.y <= y) != (b.y <= y)) crossings.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    std::sort(crossings.begin(), crossings.end());
    // Sorted crossings pair up as entry and exit. In generation 0, row 1 crosses at about 0.21 and
    // 0.79, so only column 1, with its centre at 0.5, is set.
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
      for (int column = 0; column < width; ++column) {
        const double x = left - 1 + column + 0.5;
        if (x > crossings[k] && x < crossings[k + 1]) p.pixels[static_cast<std::size_t>(row) * width + column] = 255;
      }
  }
  return p;
}
