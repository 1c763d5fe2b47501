#pragma once

#include <cstdint>
#include <mutex>

// A 32-bit millisecond tick extended to 64-bit microseconds over its
// wrap-arounds. The tick is read under the clock's lock: read outside it, a
// thread that read earlier but locked later would see the tick go backwards
// and count a wrap-around that never happened (49.7 days at once).
namespace nbase {

class WrappingTickClock {
 public:
  using TickSource = uint32_t (*)();

  explicit WrappingTickClock(TickSource source) : source_(source) {}
  WrappingTickClock(const WrappingTickClock&) = delete;
  WrappingTickClock& operator=(const WrappingTickClock&) = delete;

  // Any thread; never goes backwards while the source only moves forward.
  int64_t Now();

 private:
  std::mutex lock_;
  const TickSource source_;
  uint32_t last_ = 0;
  int64_t wraps_ = 0;
};

}  // namespace nbase
