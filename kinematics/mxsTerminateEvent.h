#pragma once
// The engine's stop signal as the transformer sees it: the process's named
// event "terminate_processing_<process id>", which the engine creates and
// sets. One handle serves every transformer object in the process; while it
// is not open, linearisation is never interrupted.

// Opens the event unless it is open already; a failed open leaves it closed,
// and the next call tries again.
void mxsOpenTerminateEvent();
void mxsCloseTerminateEvent();
bool mxsIsTerminateEventOpen();
// The event is open and set (polled without waiting).
bool mxsIsTerminateRequested();
