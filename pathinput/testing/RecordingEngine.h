#pragma once
// Test doubles of the engine's fed interface: one that writes every call it
// receives into a trace (one line per call), and one that takes everything
// and keeps nothing, for the benchmark and the allocation test.
#include <string>
#include <string_view>
#include <vector>

#include "compat/text/numbers.h"
#include "compat/text/unicode.h"
#include "compat/xml/document_object.h"
#include "engine/processing/engineobject/IQVLEngineNumbers.h"
#include "engine/processing/engineobject/IQVLEngineProcessing.h"

namespace trdtest {

inline std::string Utf8(std::u16string_view text) {
  std::string out;
  for (char c : qvtext::Utf16ToUtf8(text)) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

// The command codes of a document's root, blank-separated.
inline std::string CommandsOf(const qvxml::Document& document) {
  std::string codes;
  if (const qvxml::Node root = document.DocumentElement())
    for (const qvxml::Node command : root.ChildElements()) codes += " " + Utf8(command.Name().View());
  return codes;
}

// The calls a document's commands make in the fed form: begin, parameters
// (name and text), end, for each command in order.
inline std::string FedCalls(const qvxml::Document& document) {
  std::string trace;
  const qvxml::Node root = document.DocumentElement();
  if (!root) return trace;
  for (const qvxml::Node command : root.ChildElements()) {
    const std::string code = Utf8(command.Name().View());
    trace += "BeginCommand " + code + "\n";
    for (const qvxml::Node parameter : command.ChildElements())
      trace += "AddParam " + Utf8(parameter.Name().View()) + " " + Utf8(parameter.Text().View()) + "\n";
    trace += "EndCommand " + code + "\n";
  }
  return trace;
}

template <class... Interfaces>
class RecordingEngineOf : public qvcom::ComObject<IQVLEngineProcessing, Interfaces...> {
 public:
  std::string trace;
  // The call of this number (counted from 1) answers E_FAIL.
  int refuseCall = 0;

  qvcom::HRESULT StartProcessing(std::u16string_view name, std::u16string_view units, std::int32_t multiaxis) override {
    return Record("StartProcessing name=\"" + Utf8(name) + "\" units=\"" + Utf8(units) +
                  "\" multiaxis=" + std::to_string(multiaxis));
  }
  qvcom::HRESULT EndProcessing() override { return Record("EndProcessing"); }
  qvcom::HRESULT BeginCommand(std::u16string_view code) override {
    begun_.assign(code);
    return Record("BeginCommand " + Utf8(code));
  }
  qvcom::HRESULT EndCommand(std::u16string_view code) override { return Record("EndCommand " + Utf8(code)); }
  qvcom::HRESULT AddParam(std::u16string_view name, std::u16string_view value) override {
    return Record("AddParam " + Utf8(name) + " " + Utf8(value));
  }
  qvcom::HRESULT AbortProcessing() override { return Record("AbortProcessing"); }
  qvcom::HRESULT SetXmlModel(qvcom::IUnknown* model) override {
    const auto document = qvxml::DocumentOf(model);
    return Record(document ? "SetXmlModel" + CommandsOf(*document) : std::string("SetXmlModel (none)"));
  }

  // The lines between StartProcessing and the end of processing; empty
  // when the processing never started.
  std::string CommandCalls() const {
    const std::size_t start = trace.find("StartProcessing");
    if (start == std::string::npos) return {};
    const std::size_t from = trace.find('\n', start) + 1;
    const std::size_t to = trace.find("EndProcessing");
    return trace.substr(from, to == std::string::npos ? std::string::npos : to - from);
  }

 protected:
  // The code of the last command begun.
  std::u16string begun_;

  qvcom::HRESULT Record(const std::string& line) {
    trace += line + "\n";
    return ++calls_ == refuseCall ? qvcom::E_FAIL : qvcom::S_OK;
  }

 private:
  int calls_ = 0;
};

using RecordingEngine = RecordingEngineOf<>;

// The same, also taking parameters under bindings: "BindParam X 0",
// "AddRealParam 0 2.25", "AddTextParam 1 LIN".
class RecordingNumbersEngine final : public RecordingEngineOf<IQVLEngineNumbers> {
 public:
  qvcom::HRESULT BindParam(std::u16string_view name, std::int32_t* param) override {
    *param = static_cast<std::int32_t>(bound_.size());
    bound_.emplace_back(name);
    return Record("BindParam " + Utf8(name) + " " + std::to_string(*param));
  }
  qvcom::HRESULT AddRealParam(std::int32_t param, double value) override {
    return Record("AddRealParam " + std::to_string(param) + " " + qvtext::FormatDoubleShortest(value));
  }
  // One line per value, as separate calls would write them, under one
  // "AddRealParams n" line for the call.
  qvcom::HRESULT AddRealParams(const std::int32_t* params, const double* values, std::int32_t count) override {
    std::string lines = "AddRealParams " + std::to_string(count);
    for (std::int32_t i = 0; i < count; ++i)
      lines += "\nAddRealParam " + std::to_string(params[i]) + " " + qvtext::FormatDoubleShortest(values[i]);
    return Record(lines);
  }
  qvcom::HRESULT AddTextParam(std::int32_t param, std::u16string_view value) override {
    return Record("AddTextParam " + std::to_string(param) + " " + Utf8(value));
  }
  // The combined calls write the lines of the calls they stand for, and each
  // of those counts as a call, so that a refused one stops the rest.
  int combinedCalls = 0;
  qvcom::HRESULT NextCommandWithText(std::int32_t endOpen, std::u16string_view code, std::int32_t param,
                                     std::u16string_view value) override {
    ++combinedCalls;
    qvcom::HRESULT hr = NextCommand(endOpen, code);
    return hr == qvcom::S_OK ? AddTextParam(param, value) : hr;
  }
  // "BeginRecord n" where a test asks for the records; left out of the trace
  // otherwise, since every command names one.
  bool tracesRecords = false;
  qvcom::HRESULT BeginRecord(std::int32_t record) override {
    return tracesRecords ? Record("BeginRecord " + std::to_string(record)) : qvcom::S_OK;
  }
  qvcom::HRESULT NextCommandWithReals(std::int32_t endOpen, std::u16string_view code, const std::int32_t* params,
                                      const double* values, std::int32_t count) override {
    ++combinedCalls;
    qvcom::HRESULT hr = NextCommand(endOpen, code);
    return hr == qvcom::S_OK ? AddRealParams(params, values, count) : hr;
  }

 private:
  qvcom::HRESULT NextCommand(std::int32_t endOpen, std::u16string_view code) {
    if (endOpen) {
      const qvcom::HRESULT hr = EndCommand(begun_);
      if (hr != qvcom::S_OK) return hr;
    }
    return BeginCommand(code);
  }

  std::vector<std::u16string> bound_;
};

// Takes every call and keeps nothing but a count.
template <class... Interfaces>
class NullEngineOf : public qvcom::ComObject<IQVLEngineProcessing, Interfaces...> {
 public:
  long calls = 0;
  qvcom::HRESULT StartProcessing(std::u16string_view, std::u16string_view, std::int32_t) override { return Took(); }
  qvcom::HRESULT EndProcessing() override { return Took(); }
  qvcom::HRESULT BeginCommand(std::u16string_view) override { return Took(); }
  qvcom::HRESULT EndCommand(std::u16string_view) override { return Took(); }
  qvcom::HRESULT AddParam(std::u16string_view, std::u16string_view) override { return Took(); }
  qvcom::HRESULT AbortProcessing() override { return Took(); }
  qvcom::HRESULT SetXmlModel(qvcom::IUnknown*) override { return Took(); }

 protected:
  qvcom::HRESULT Took() {
    ++calls;
    return qvcom::S_OK;
  }
};

using NullEngine = NullEngineOf<>;

// The same, also taking parameters under bindings (every name bound to 0).
class NullNumbersEngine final : public NullEngineOf<IQVLEngineNumbers> {
 public:
  qvcom::HRESULT BindParam(std::u16string_view, std::int32_t* param) override {
    *param = 0;
    return Took();
  }
  qvcom::HRESULT AddRealParam(std::int32_t, double) override { return Took(); }
  qvcom::HRESULT AddRealParams(const std::int32_t*, const double*, std::int32_t) override { return Took(); }
  qvcom::HRESULT AddTextParam(std::int32_t, std::u16string_view) override { return Took(); }
  qvcom::HRESULT NextCommandWithText(std::int32_t, std::u16string_view, std::int32_t, std::u16string_view) override {
    return Took();
  }
  qvcom::HRESULT BeginRecord(std::int32_t) override { return qvcom::S_OK; }
  qvcom::HRESULT NextCommandWithReals(std::int32_t, std::u16string_view, const std::int32_t*, const double*,
                                      std::int32_t) override {
    return Took();
  }
};

}  // namespace trdtest
