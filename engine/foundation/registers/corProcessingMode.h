#pragma once
// What a run makes: the NC program, a preview that writes no file, or the
// debug listing (HTML, each block with its source). The host names the mode
// in words ("normal", "preview", "debug"); the numbers are the engine's own.
enum class corProcessingMode : int { kNormal = 0, kPreview = 1, kDebug = 2 };
