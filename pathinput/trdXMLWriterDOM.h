#pragma once
// The document writer: builds the program model as an XML document in
// memory. The document stays after the program ends, for the caller to
// hand out; the next Reset starts a new one.
#include "compat/xml/document.h"
#include "compat/xml/node.h"
#include "pathinput/trdXMLWriterBase.h"

class trdXMLWriterDOM : public trdXMLWriterBase {
 public:
  trdXMLWriterDOM();
  ~trdXMLWriterDOM() override = default;

  // E_FAIL for an attribute that PROGRAM does not carry: none is added.
  HRESULT SetRootAttribute(std::u16string_view name, std::u16string_view value) override;
  HRESULT StartCommand(std::u16string_view code) override;
  // 1 (nothing withdrawn) when there is no current command or it is the
  // last PS, TP, tool or cycle command, which later parameters may target.
  HRESULT CancelCommand() override;
  // A named target also becomes the current command; one that resolves to
  // nothing leaves no current command, so parameters are dropped until the
  // next command starts. E_FAIL for an empty name.
  HRESULT AddTypedParameter(std::u16string_view name, std::u16string_view value, int type,
                            std::u16string_view target) override;
  HRESULT EndProgram() override;
  HRESULT Reset() override;

  const qvxml::Document& GetDocument() const { return document_; }

  // The document every run starts from.
  static constexpr char16_t kTemplate[] =
      u"<PROGRAM ver=\"\" commtotal=\"\" multiaxis=\"0\" units=\"\" name=\"\" "
      u"xmlns:dt=\"urn:schemas-microsoft-com:datatypes\">  </PROGRAM>";

 private:
  void NewDocument();

  qvxml::Document document_;
  qvxml::Node root_;
  qvxml::Node current_;
  qvxml::Node lastProgramStart_;
  qvxml::Node lastToolpath_;
  qvxml::Node lastToolCommand_;
  qvxml::Node lastCycle_;
};
