/*
 * The decoder writes into a buffer that the sink sizes and owns, and the facts it returns complete
 * the plane around those samples.
 */
#include "tests/support/vips_reference.h"

#include <new>

#include "image/vips/vips_decoding.h"

namespace {

class PlaneOfItsOwn final : public PlaneSink {
 public:
  std::byte* Samples(const PlaneFacts& facts) override {
    plane.samples.resize(facts.SampleBytes());
    return plane.samples.data();
  }
  void Expect(std::int64_t, std::int64_t) override {}
  [[noreturn]] void OutOfMemory() override { throw std::bad_alloc(); }

  SamplePlane plane;
};

}  // namespace

Outcome<SamplePlane> ReadWithVips(const std::string& path) {
  PlaneOfItsOwn sink;
  const Outcome<PlaneFacts> facts = DecodeWithVips(path, sink);
  if (!facts) return Failure{facts.reason()};
  SamplePlane& plane = sink.plane;
  plane.type = facts->type;
  plane.width = facts->width;
  plane.height = facts->height;
  plane.kind = facts->kind;
  // plane is a reference into sink, so without the move the return would copy the whole sample
  // buffer.
  return std::move(plane);
}
