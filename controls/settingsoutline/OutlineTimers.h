#pragma once
// The delayed sorts' clock. The model arms a timer by number; the source
// calls back once it is due. Arming an armed timer starts it again.
#include <functional>

class OutlineTimerSource {
 public:
  using Due = std::function<void(int timer)>;
  virtual ~OutlineTimerSource() = default;
  virtual void Arm(int timer, int milliseconds) = 0;
  virtual void Disarm(int timer) = 0;
};

// One-shot GLib timeouts on the default main context: they run with or
// without a display.
class GlibTimerSource final : public OutlineTimerSource {
 public:
  explicit GlibTimerSource(Due due) : due_(std::move(due)) {}
  ~GlibTimerSource() override;
  void Arm(int timer, int milliseconds) override;
  void Disarm(int timer) override;

 private:
  struct Pending;
  static int Fire(void* pending);
  Due due_;
  unsigned sources_[8] = {};
};
