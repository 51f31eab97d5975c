/*
 * Keeps up to eight one-shot GLib timeouts, their source ids in sources_ with 0 for an idle slot;
 * Arm replaces, Disarm removes, and Fire reports to due_.
 */
#include "controls/settingsoutline/OutlineTimers.h"

#include <glib.h>

struct GlibTimerSource::Pending {
  GlibTimerSource* self;
  int timer;
};

GlibTimerSource::~GlibTimerSource() {
  for (int timer = 0; timer < 8; ++timer) Disarm(timer);
}

void GlibTimerSource::Arm(int timer, int milliseconds) {
  if (timer < 0 || timer >= 8) return;
  Disarm(timer);
  // GLib runs the deleter when the source goes, fired or removed.
  sources_[timer] = g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds, reinterpret_cast<GSourceFunc>(&Fire),
                                       new Pending{this, timer}, [](gpointer p) { delete static_cast<Pending*>(p); });
}

void GlibTimerSource::Disarm(int timer) {
  if (timer < 0 || timer >= 8 || !sources_[timer]) return;
  g_source_remove(sources_[timer]);
  sources_[timer] = 0;
}

int GlibTimerSource::Fire(void* data) {
  auto* pending = static_cast<Pending*>(data);
  // Cleared before the callback runs, so a callback that arms the same timer again keeps its new
  // id.
  pending->self->sources_[pending->timer] = 0;  // one-shot: gone when this returns
  pending->self->due_(pending->timer);
  return G_SOURCE_REMOVE;
}
