#pragma once
// Test fixture of the option-file reader: the engine's processing state as
// the engine resets it before a read (built-in registers with the automatic
// coordinate control, default format 0, standard blocks, no tables), a
// recording message output filing under "Option file reading error", the
// transformer stand-in linked, and helpers that load option-file texts.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "compat/text/unicode.h"
#include "compat/xml/document.h"
#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/formats/testing/FormatFields.h"
#include "engine/foundation/geometry/testing/IdentityTrsLink.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"
#include "engine/foundation/tables/corTableMap.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/commands/corBlockMap.h"
#include "engine/processing/motion/corAutoCoordCtrl.h"
#include "engine/processing/optfile/corOptfileReader.h"

namespace qvtest {

// An option-file document from its text, with the prefix qvl bound as the
// engine's callers bind it. A text that is no XML fails the test.
inline qvxml::Document OptionFileDocument(std::u16string_view text) {
  qvxml::Document document;
  EXPECT_TRUE(document.LoadXml(text)) << qvtext::Utf16ToUtf8(document.LastParseError().reason.Str());
  EXPECT_EQ(document.SetSelectionNamespaces(u"xmlns:qvl='urn:Kerrow'"), qvcom::S_OK);
  return document;
}

inline qvxml::Document OptionFileDocument(std::string_view utf8) {
  return OptionFileDocument(qvtext::Utf8ToUtf16(utf8));
}

// One element of a configuration: its qualified name and its attributes as
// written ("linear=\"MM\" angular=\"DEG\"").
struct ConfigElement {
  std::string name;
  std::string attributes;
};

// A configuration that every step reads without a report: millimetres and
// degrees, block numbers from 10 by 10, feed limits 1/10000/5000, the
// automatic coordinate control off.
inline std::vector<ConfigElement> BaseConfiguration() {
  return {
      {"qvl:config-units", R"(linear="MM" angular="DEG")"},
      {"qvl:config-spline", R"(value="0")"},
      {"qvl:config-time-format", R"(value="HH:MM")"},
      {"qvl:config-date-format", R"(value="dd.mm.yyyy")"},
      {"qvl:config-number-formatting", R"(decimalSeparator="." exponentLetter="e")"},
      {"qvl:config-separator", R"(value=" ")"},
      {"qvl:config-trim-spaces", R"(value="0")"},
      {"qvl:config-line-end", R"(value="")"},
      {"qvl:config-arc-tolerance", R"(mode="0" value="0.01")"},
      {"qvl:config-wp-definition", R"(value="EULER" eulerConvention="0")"},
      {"qvl:config-frame-number", R"(output="1" start="10" end="0" step="10")"},
      {"qvl:config-arcs", R"(origin="0" min="0" max="360")"},
      {"qvl:config-circular",
       R"(interpolation_xy="1" interpolation_xz="0" interpolation_yz="0" quadrant="0" linSource="0" maxRadius="1000" minRadius="0.01")"},
      {"qvl:config-feedrates", R"(min="1" maxRapid="10000" maxCutting="5000")"},
      {"qvl:config-multiaxis", R"(linearization="1")"},
      {"qvl:config-multiaxis-feedrate", R"(calculation="0" coefficient="1")"},
      {"qvl:config-mtd-listing", R"(value="&lt;machine/&gt;")"},
      {"qvl:config-multiaxis-tolerance", R"(source="0" linear="0.001")"},
      {"qvl:config-drill-clear-plane", R"(origin="5" negative="0")"},
      {"qvl:config-drill-first-depth", R"(origin="5" negative="0")"},
      {"qvl:config-drill-hole-top", R"(origin="5" negative="0")"},
      {"qvl:config-drill-peck-depth", R"(negative="0")"},
      {"qvl:config-drill-total-depth", R"(origin="5" negative="0")"},
      {"qvl:config-drill-retract-2nd-height", R"(origin="5" negative="0")"},
      {"qvl:config-retract-reconfig",
       R"(limitMode="retract_reconfig" minMode="1" rotateLimit="1" reconfigMode="simple" withdrawal="10" plungeDistPerc="50" retractRateMode="0" retractRate="0" plungeRateMode="0" plungeRate="0")"},
      {"qvl:config-machine-attach-point", R"(mapoPointType="tool_tip" mapo3AxisTT="OFF")"},
      {"qvl:config-automatic-coordinate-control",
       R"(accEnable="0" accPreset="acc_preset_3axis" cfg3axis="3yy" cfg3plus2="myy" cfgMultiaxis="yyy")"},
      {"qvl:config-multiaxis-drilling", R"(mxsDrillEnable="OFF" mxsDrillAvoidACC="OFF")"},
  };
}

// The base configuration with the attributes of some elements replaced; a
// name without attributes given as "-" is left out.
inline std::vector<ConfigElement> Configuration(std::initializer_list<ConfigElement> changes) {
  std::vector<ConfigElement> elements = BaseConfiguration();
  for (const ConfigElement& change : changes) {
    for (auto it = elements.begin(); it != elements.end(); ++it) {
      if (it->name != change.name) continue;
      if (change.attributes == "-") {
        elements.erase(it);
      } else {
        it->attributes = change.attributes;
      }
      break;
    }
  }
  return elements;
}

// An option file of that configuration and further sections as written.
// A file needs its header and script, and a command LM: an empty header,
// an empty JScript and an LM command that writes nothing are added where
// `sections` has none (on lines of their own, so that the lines of
// `sections` stay as written).
inline std::string OptionFileText(const std::vector<ConfigElement>& configuration, std::string_view sections = {}) {
  std::string text = "<qvl:option-file xmlns:qvl=\"urn:Kerrow\">\n  <qvl:configuration>\n";
  for (const ConfigElement& element : configuration) text += "    <" + element.name + " " + element.attributes + "/>\n";
  text += "  </qvl:configuration>\n";
  text += sections;
  const bool hasLinearMove = sections.find("id=\"LM\"") != std::string_view::npos;
  if (!hasLinearMove && sections.find("<qvl:commands") == std::string_view::npos)
    text +=
        "  <qvl:commands><qvl:command id=\"LM\"><qvl:definition><qvl:block/></qvl:definition></qvl:command>"
        "</qvl:commands>\n";
  if (!hasLinearMove) {
    const std::size_t commands = text.find("<qvl:commands>");
    if (commands != std::string::npos && text.find("</qvl:commands>", commands) != std::string::npos &&
        text.find("id=\"LM\"") == std::string::npos)
      text.insert(commands + 14, "<qvl:command id=\"LM\"><qvl:definition><qvl:block/></qvl:definition></qvl:command>");
  }
  if (sections.find("<qvl:header") == std::string_view::npos)
    text += "  <qvl:header><qvl:history/><qvl:version/></qvl:header>\n";
  if (sections.find("<qvl:script") == std::string_view::npos) text += "  <qvl:script language=\"JScript\"/>\n";
  text += "</qvl:option-file>\n";
  return text;
}

// The base configuration and the parameters section holding `formats`.
inline std::string ParametersFile(std::string_view formats) {
  return OptionFileText(BaseConfiguration(), "  <qvl:parameters>\n" + std::string(formats) + "  </qvl:parameters>\n");
}

class OptfileEngine {
 public:
  OptfileEngine() {
    output.SetMessageCategory(utlInfoOutput::kOptionFileReadingError);
    shared.Transformer = transformer;
    registers.Transformer = transformer;
    Reset();
  }

  // The engine's reset before a read.
  void Reset() {
    shared.Reset();
    registers.Reset();
    formats.Clear();
    formats.AddFormat(kDefaultFormat.FlagWord(), kDefaultFormat.width, kDefaultFormat.mZeroString,
                      kDefaultFormat.mDecPlaces, kDefaultFormat.iZeroString, kDefaultFormat.iDecPlaces, 1,
                      kDefaultFormat.mScale, kDefaultFormat.iScale);
    blocks.clear();
    blocks.CreateStandardBlocks();
    tables.clear();
    reader.ResetAccessLevel();
    output.Clear();
  }

  // Reads the text; false when the read raised (the report, if any, is in output).
  bool Read(std::string_view text) {
    const qvxml::Document document = OptionFileDocument(text);
    return Read(document);
  }
  bool Read(const qvxml::Document& document) {
    try {
      access = reader.Read(&document);
      return true;
    } catch (const utlReportedError&) {
      return false;
    }
  }
  // Reads the text, which must fail with error `number`; returns that report.
  RecordingOutputOf<corInfoOutput>::Report ReadFailing(std::string_view text, int number) {
    return ReadFailing(OptionFileDocument(text), number);
  }
  RecordingOutputOf<corInfoOutput>::Report ReadFailing(const qvxml::Document& document, int number) {
    const std::size_t before = output.errors.size();
    EXPECT_FALSE(Read(document)) << "expected error " << number;
    if (output.errors.size() != before + 1) {
      ADD_FAILURE() << "expected one error " << number << ", got " << output.errors.size() - before;
      return {};
    }
    EXPECT_EQ(output.errors.back().number, number);
    return output.errors.back();
  }

  // The last error as "number: text (arguments)", for failure messages.
  std::string LastError() const {
    if (output.errors.empty()) return "no error reported";
    const auto& report = output.errors.back();
    std::string text = std::to_string(report.number) + ": " + qvtext::Utf16ToUtf8(report.format);
    for (const auto& arg : report.args) text += " [" + qvtext::Utf16ToUtf8(arg) + "]";
    return text;
  }

  corRegBase& Register(const char16_t* id) { return *registers.GetRegister(id); }
  corAutoCoordCtrl& CoordControl() { return *static_cast<corAutoCoordCtrl*>(registers.AutoCoordCtrl()); }

  qvcom::ComPtr<IdentityTrsLink> transformer = qvcom::MakeObject<IdentityTrsLink>();
  corSharedData shared;
  RecordingOutputOf<corInfoOutput> output;
  corRegisterMap registers{&shared, &output, utlSmartPtr<corCoordCtrlLink>(new corAutoCoordCtrl(&shared, &output))};
  corWordFormatMap formats{&registers, &shared, &output};
  corTableMap tables;
  corBlockMap blocks{&registers, &formats, &shared, &output};
  utlBstring scriptText, scriptLanguage;
  corOptfileReader reader{
      corOptfileTarget{&shared, &registers, &formats, &tables, &blocks, &output, {}, &scriptText, &scriptLanguage}};
  corOptfileReader::XmlAccess access = corOptfileReader::kNone;
};

}  // namespace qvtest
