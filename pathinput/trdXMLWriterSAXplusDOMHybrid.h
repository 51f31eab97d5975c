#pragma once
// The writer of the reduced model: the program model without its moves,
// arcs, splines and drilling cycles, which the engine takes for its model
// scans (cutting time, toolpaths and tools) and its scripts before the
// program is streamed to it. Everything else goes to the document writer.
//
// Parameters written while a left-out command is current are lost with it,
// also those addressed to PS or TP.
#include "pathinput/trdXMLWriterDOM.h"

class trdXMLWriterSAXplusDOMHybrid : public trdXMLWriterBase {
 public:
  explicit trdXMLWriterSAXplusDOMHybrid(trdXMLWriterDOM& document) : document_(document) {}
  ~trdXMLWriterSAXplusDOMHybrid() override = default;

  // The motion, arc, spline and cycle-end commands the model leaves out;
  // the drilling-cycle commands are left out too.
  static bool IsSkipped(std::u16string_view code);

  // Recorded here as well as in the document.
  HRESULT SetRootAttribute(std::u16string_view name, std::u16string_view value) override;
  HRESULT StartCommand(std::u16string_view code) override;
  // 0 whatever the document writer answers.
  HRESULT CancelCommand() override;
  // 0 whatever the document writer answers.
  HRESULT AddTypedParameter(std::u16string_view name, std::u16string_view value, int type,
                            std::u16string_view target) override;
  HRESULT SizeHint(std::int64_t size) override { return document_.SizeHint(size); }
  HRESULT EndProgram() override { return document_.EndProgram(); }
  // A new document.
  HRESULT Reset() override;

 private:
  trdXMLWriterDOM& document_;
  bool skipping_ = false;
};
