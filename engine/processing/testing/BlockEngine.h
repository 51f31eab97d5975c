#pragma once
// Test fixture of the blocks: the engine's shared state, a recording message
// output, the register map with its built-ins, the word formats with the
// default format 0, and a block map with its standard blocks. The register
// map owns an automatic coordinate control (switched off until configured),
// and a transformer double with identity kinematics is linked, as the engine
// always has one while it runs. Helpers bind registers to formats and make
// items as the option-file reader does.
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/formats/testing/FormatFields.h"
#include "engine/foundation/geometry/testing/IdentityTrsLink.h"
#include "engine/foundation/registers/corRegFrameNum.h"
#include "engine/foundation/registers/corRegRate.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"
#include "engine/foundation/util/testing/RecordingLocale.h"
#include "engine/processing/commands/corBlockMap.h"
#include "engine/processing/motion/corAutoCoordCtrl.h"
#include "engine/processing/template/corBlockItemBlockNum.h"
#include "engine/processing/template/corBlockItemNestedCmd.h"
#include "engine/processing/template/corBlockItemParam.h"
#include "engine/processing/template/corBlockItemTable.h"
#include "engine/processing/template/corBlockItemText.h"

namespace qvtest {

// The engine's message output with a processing mode of its own.
class BlockOutput : public RecordingOutputOf<corInfoOutput> {
 public:
  corProcessingMode mode = corProcessingMode::kNormal;
  corProcessingMode GetProcessingMode() override { return mode; }
};

// An NC word format with `places` decimals, a decimal point and no zeros left out.
inline FormatFields Decimals(int places) {
  return FormatFields{.outputToTape = 1,
                      .trailZeros = 1,
                      .decZero = 1,
                      .intZero = 1,
                      .decSep = 1,
                      .mDecPlaces = places,
                      .iDecPlaces = places};
}
// The block number: an integer, written when other words write its line.
inline const FormatFields kBlockNumberFormat{.outputToTape = 1, .dependency = 2, .decZero = 3, .intZero = 1};
// Written only when the value changed.
inline FormatFields Modal(int places) {
  FormatFields f = Decimals(places);
  f.outputToTape = 2;
  f.dependency = 1;
  return f;
}

struct Link {
  int sign;
  const char16_t* id;
};

// NC text as UTF-8, so that a failed comparison shows it.
inline std::string Utf8(const std::u16string& text) { return utlBstring(text).ToUtf8(); }

class BlockEngine {
 public:
  BlockEngine() {
    shared.Reset();
    shared.Units = corLinearUnits::kMillimetres;
    shared.WordSeparator = u" ";
    shared.LineEnd = u";";
    AddFormat(kDefaultFormat, 1);
    // Block numbers 10, 20, 30 ...
    auto* number = dynamic_cast<corRegFrameNum*>(Register(u"N"));
    number->SetNumbering(1, 10, 99999, 1, 10);
    Bind(u"N", kBlockNumberFormat, u"N");
    output.SetLocale(locale.Get(), 0);
    registers.Transformer = transformer;
    shared.Transformer = transformer;
    registers.Tolerances = &transformer->Tolerances();
    // The tool points along Z until a command says otherwise.
    for (const char16_t* id : {u"IT", u"JT", u"KT"}) Register(id)->SetReal(id[0] == u'K' ? 1.0 : 0.0, 6, 0);
  }
  BlockEngine(const BlockEngine&) = delete;
  BlockEngine& operator=(const BlockEngine&) = delete;

  int AddFormat(const FormatFields& f, int isDefault = 0) {
    return formats.AddFormat(f.FlagWord(), f.width, f.mZeroString, f.mDecPlaces, f.iZeroString, f.iDecPlaces, isDefault,
                             f.mScale, f.iScale);
  }
  corRegBase* Register(const char16_t* id) { return registers.GetRegister(id).get(); }
  // The feed rate F; the option file gives it limits before any move.
  corRegRate& Feed() { return dynamic_cast<corRegRate&>(*Register(u"F")); }
  // Binds the register to a new format of those fields.
  corRegBase& Bind(const char16_t* id, const FormatFields& format, const char16_t* prefix = u"",
                   const char16_t* postfix = u"") {
    corRegBase& reg = *Register(id);
    reg.SetFormat(AddFormat(format), prefix, postfix, 0, format.mDecPlaces);
    return reg;
  }
  // A real register of the option file, bound to that format.
  corRegBase& RealParameter(const char16_t* id, const FormatFields& format, const char16_t* prefix = u"") {
    registers.CreateRegister(id, corRegisterMap::kPlain, corRegBase::kReal, 0, 0);
    return Bind(id, format, prefix);
  }

  static corBlockItemLinksCollection Links(std::initializer_list<Link> links, corRegisterMap& registers) {
    return Links(std::span<const Link>(links.begin(), links.size()), registers);
  }
  static corBlockItemLinksCollection Links(std::span<const Link> links, corRegisterMap& registers) {
    corBlockItemLinksCollection collection;
    for (const Link& link : links) collection.LinkList.emplace_back(link.sign, registers.GetRegister(link.id));
    return collection;
  }

  // Items as the reader makes them: a parameter's flags default to -1, -1, 0, 0.
  utlSmartPtr<corBlockItemBase> Param(const char16_t* id, corBlockItemFlags flags = {},
                                      std::initializer_list<Link> links = {}, corBlockItemNewVal newValue = {}) {
    return LinkedParam(id, flags, std::span<const Link>(links.begin(), links.size()), newValue);
  }
  utlSmartPtr<corBlockItemBase> LinkedParam(const char16_t* id, corBlockItemFlags flags, std::span<const Link> links,
                                            corBlockItemNewVal newValue) {
    corRegBase* reg = Register(id);
    newValue.InfoOutput = &output;
    return utlSmartPtr<corBlockItemBase>(new corBlockItemParam(&output, &shared, Links(links, registers), flags, reg,
                                                               &formats.GetFormat(reg->GetFormatIndex()), newValue));
  }
  utlSmartPtr<corBlockItemBase> BlockNumber(int longBlock = 0) {
    corRegBase* reg = Register(u"N");
    return utlSmartPtr<corBlockItemBase>(new corBlockItemBlockNum(
        &output, &shared, {}, {}, reg, &formats.GetFormat(reg->GetFormatIndex()), {}, longBlock));
  }
  // A text item; the reader gives text items the dependency 0 unless told.
  utlSmartPtr<corBlockItemBase> Text(const char16_t* text, int dependency = 0, std::initializer_list<Link> links = {}) {
    return LinkedText(text, dependency, std::span<const Link>(links.begin(), links.size()));
  }
  utlSmartPtr<corBlockItemBase> LinkedText(const char16_t* text, int dependency, std::span<const Link> links) {
    return utlSmartPtr<corBlockItemBase>(
        new corBlockItemText(&output, &shared, Links(links, registers), {dependency, -1, 0, 0}, text));
  }
  utlSmartPtr<corBlockItemBase> Nested(const char16_t* code, int allowAdvanced = 0) {
    return utlSmartPtr<corBlockItemBase>(
        new corBlockItemNestedCmd(&output, &shared, blocks.Find(code).get(), allowAdvanced));
  }

  // The block of the code with those items appended.
  corBlockBase& Block(const char16_t* code, std::initializer_list<utlSmartPtr<corBlockItemBase>> items) {
    corBlockBase& block = *blocks.GetOrCreateBlock(code);
    for (const auto& item : items) block.AddItem(item);
    return block;
  }

  // A new block of a test class in the code's entry.
  template <class TestBlock>
  TestBlock& Install(const char16_t* code) {
    auto* block = new TestBlock(&registers, &formats, blocks.GetWPTransform(), &shared, &output);
    block->Id = code;
    blocks[code].Attach(block);
    return *block;
  }

  // The command's text as the output writer asks for it.
  utlBstring Run(const char16_t* code, int wrapHtml = 0, int allowAdvanced = 1) {
    utlBstring out;
    blocks.RunBlock(code, out, wrapHtml, allowAdvanced);
    return out;
  }

  // The number of the error stored last, whether filed with the error flag or without.
  int LastErrorNumber() const {
    const int code = output.GetStoredCode();
    return (code < 0 ? -code : code) & 0x3FF;
  }

  // A command as the processors run it: its block's hook once its
  // parameters are stored, then its text.
  utlBstring Command(const char16_t* code, int wrapHtml = 0) {
    blocks.Find(code)->OnCommand();
    return Run(code, wrapHtml);
  }

  // Puts the arguments into the texts, as the engine's locale manager does.
  qvcom::ComPtr<RecordingLocale> locale = qvcom::MakeObject<RecordingLocale>();
  corSharedData shared;
  BlockOutput output;
  corAutoCoordCtrl* coordCtrl = new corAutoCoordCtrl(&shared, &output);  // owned by the register map
  corRegisterMap registers{&shared, &output, utlSmartPtr<corCoordCtrlLink>(coordCtrl)};
  qvcom::ComPtr<IdentityTrsLink> transformer = qvcom::MakeObject<IdentityTrsLink>();
  corWordFormatMap formats{&registers, &shared, &output};
  corBlockMap blocks{&registers, &formats, &shared, &output};
};

}  // namespace qvtest
