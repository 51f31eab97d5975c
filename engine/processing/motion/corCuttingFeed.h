#pragma once
// The feed of a cutting move. Before any feed rate was programmed F holds
// its minimum; a cut then goes out at that minimum, and the run says so once
// (warning 16), so that a toolpath without a FEDRAT is not fed at F1 unseen.
#include "engine/foundation/registers/corRegRate.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/processing/messages/corInfoOutput.h"

// Warns once a run when `feed` is a cutting feed that nobody programmed.
void corCheckCuttingFeed(const corRegRate& feed, corSharedData& shared, corInfoOutput& output);
