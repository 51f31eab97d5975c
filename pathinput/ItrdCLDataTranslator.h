#pragma once
// The CLDATA translator as clients see it: its class, its interface (dual:
// programs call it through the table, scripts by name) and its events.
//
// A client gives the translator a CLDATA file and either an engine, into
// which the program is streamed (ReadCLDATA), or nothing, and gets back the
// program model as a document (ReadCLDATA2XML).
#include <cstdint>

#include "compat/classes/class_registration.h"
#include "compat/object/bstr.h"
#include "compat/object/dispatch.h"
#include "compat/object/variant.h"

struct ItrdCLDataTranslator : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{3C5E0D8A-B085-4A9E-B7AC-EC47835EDF4E}");
  using Base = qvcom::IDispatch;

  // ReadCLDATA's output modes, named after the access to the program model
  // the engine needs: the program is streamed into the engine, after the
  // reduced model with "simplified". Any other mode only checks that the
  // file can be read.
  static constexpr std::int32_t kOutputSimplified = 1;
  static constexpr std::int32_t kOutputNone = 3;

  // The stored message: category line and message.
  virtual qvcom::HRESULT get_LastMsgText(qvcom::Bstr* text) = 0;
  // Links the messages to a locale manager: `locale` holds its IDispatch,
  // `table` is the translation-file cookie; *result is the stored code.
  virtual qvcom::HRESULT LinkLocale(const qvcom::Variant* locale, std::int32_t table, std::int32_t* result) = 0;
  // The module's version, major and minor ("3, 0").
  virtual qvcom::HRESULT get_Version(qvcom::Bstr* version) = 0;
  // Reads the file into the engine (an object offering IQVLEngineProcessing).
  virtual qvcom::HRESULT ReadCLDATA(qvcom::Bstr file, std::int32_t outputMode, qvcom::IUnknown* engine) = 0;
  // Reads the file into a program-model document (qvxml::IDocumentObject);
  // after a reading error, the document holds what was read.
  virtual qvcom::HRESULT ReadCLDATA2XML(qvcom::Bstr file, qvcom::IUnknown** document) = 0;
  // The full path of the translator's own library.
  virtual qvcom::HRESULT GetModulePath(qvcom::Bstr* path) = 0;
  // Stops a run at its next record: Terminate reports it as an error,
  // Break quietly. Any thread may call them.
  virtual qvcom::HRESULT Terminate() = 0;
  virtual qvcom::HRESULT Break() = 0;
  // Non-zero: the streaming pass of ReadCLDATA runs on a worker thread and
  // the call returns at once.
  virtual qvcom::HRESULT put_Threading(std::int32_t threading) = 0;
  // Non-zero (the default): a symbolic link at the input file's name is
  // followed, as the user named the file. Zero, for a name a folder listing
  // gave: the file is read only as the regular file it was listed as, and a
  // link put at its name since fails the run.
  virtual qvcom::HRESULT put_InputLinkFollowed(std::int32_t followed) = 0;
};

// The translator's events, called by id on each connected sink's IDispatch,
// with numbers as VT_I4 and texts as VT_BSTR.
struct ItrdCLDataTranslatorEvents {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{BB76CC4D-F2C0-4132-BFC3-A7E01E975473}");
  static constexpr qvcom::DISPID kOnProgress = 1;   // position, total
  static constexpr qvcom::DISPID kOnCompleted = 2;  // position, total, error code, file (always empty)
  static constexpr qvcom::DISPID kOnError = 3;      // error code, description
  static constexpr qvcom::DISPID kOnMessage = 4;    // code, description
};

inline constexpr qvcom::ClassInfo kCLDataTranslatorClass{
    qvcom::MakeGuid("{4A4349A2-F42D-427B-B0C6-7A7D6CE1B353}"), u"QvlPathInput.trdCLDataTranslator.1",
    u"QvlPathInput.trdCLDataTranslator", u"trdCLDataTranslator Class", u"Apartment"};
