#pragma once
// The translator's message output with its hooks turned into events on the
// translator's connection point. Events go out on the thread that reports,
// the worker's during a threaded run.
#include "compat/object/connection.h"
#include "pathinput/trdInfoOutput.h"

class trdTranslatorOutput final : public trdInfoOutput {
 public:
  explicit trdTranslatorOutput(qvcom::SinkList& events) : events_(events) {}

  // OnError, then OnCompleted with the progress so far and the code.
  void fire_on_error(std::int32_t code, const utlBstring& text) override;
  void fire_on_message(std::int32_t code, const utlBstring& text) override;
  void fire_on_progress(std::uint32_t position, std::uint32_t total) override;
  void fire_on_completed(std::uint32_t position, std::uint32_t total, std::uint32_t code) override;

 private:
  qvcom::SinkList& events_;
};
