/*
 * Passes errors, messages, progress and completion on as events with variant arguments. An error
 * also ends in a completion event, which reuses the position and total held by the base class.
 */
#include "pathinput/trdTranslatorOutput.h"

#include "pathinput/ItrdCLDataTranslator.h"

namespace {

// The cast keeps the bits, so a negative code made unsigned in fire_on_error reaches the listener
// as itself: -5 becomes 4294967291, then -5 again.
qvcom::Variant Number(std::uint32_t value) { return qvcom::Variant(static_cast<std::int32_t>(value)); }

}  // namespace

void trdTranslatorOutput::fire_on_error(std::int32_t code, const utlBstring& text) {
  events_.Fire(ItrdCLDataTranslatorEvents::kOnError, {qvcom::Variant(code), qvcom::Variant(text.ToBstr())});
  fire_on_completed(progressPosition, progressTotal, static_cast<std::uint32_t>(code));
}

void trdTranslatorOutput::fire_on_message(std::int32_t code, const utlBstring& text) {
  events_.Fire(ItrdCLDataTranslatorEvents::kOnMessage, {qvcom::Variant(code), qvcom::Variant(text.ToBstr())});
}

void trdTranslatorOutput::fire_on_progress(std::uint32_t position, std::uint32_t total) {
  trdInfoOutput::fire_on_progress(position, total);
  events_.Fire(ItrdCLDataTranslatorEvents::kOnProgress, {Number(position), Number(total)});
}

void trdTranslatorOutput::fire_on_completed(std::uint32_t position, std::uint32_t total, std::uint32_t code) {
  events_.Fire(ItrdCLDataTranslatorEvents::kOnCompleted,
               {Number(position), Number(total), Number(code), qvcom::Variant(qvcom::Bstr(u""))});
}
