/*
 * Holds one process-wide handle to a named event, found by the process id, and polls it with a
 * zero wait. Until an open succeeds, or after a close, the poll answers false without touching the
 * event.
 */
#include "kinematics/mxsTerminateEvent.h"

#include <unistd.h>

#include <string>

#include "compat/events/named_event.h"
#include "compat/text/numbers.h"

namespace {

qvsync::NamedEvent& TerminateEvent() {
  // Constructed on first use and shared by all four functions.
  static qvsync::NamedEvent event;
  return event;
}

}  // namespace

void mxsOpenTerminateEvent() {
  if (TerminateEvent().IsOpen()) return;
  const std::u16string name = u"terminate_processing_" + qvtext::FormatIntU16(static_cast<std::int64_t>(getpid()));
  if (auto opened = qvsync::NamedEvent::Open(name)) TerminateEvent() = std::move(*opened);
}

void mxsCloseTerminateEvent() { TerminateEvent().Close(); }

bool mxsIsTerminateEventOpen() { return TerminateEvent().IsOpen(); }

bool mxsIsTerminateRequested() {
  const qvsync::NamedEvent& event = TerminateEvent();
  return event.IsOpen() && event.Wait(0) == qvsync::WaitResult::kSignalled;
}
