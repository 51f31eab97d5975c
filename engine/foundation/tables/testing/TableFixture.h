#pragma once
// Test fixture of the output tables: a register table, word formats with the
// engine's default format 0, preload lists linked from the shared state, and
// helpers that add rows and write a table's text.
#include <initializer_list>
#include <utility>

#include <gtest/gtest.h>

#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/formats/testing/FormatFields.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"
#include "engine/foundation/tables/corTableMap.h"
#include "engine/foundation/tables/testing/TestRegisterTable.h"
#include "engine/processing/preload/corPreloadInfoList.h"

namespace qvtest {

class TableFixture : public ::testing::Test {
 protected:
  using Values = std::initializer_list<std::pair<const char16_t*, qvcom::Variant>>;

  TableFixture() {
    shared.Reset();
    shared.Units = corLinearUnits::kMillimetres;
    AddFormat(kDefaultFormat, 1);
    shared.ToolList = &tools;
    shared.ToolpathList = &toolpaths;
  }

  int AddFormat(const FormatFields& f, int isDefault = 0) {
    return formats.AddFormat(f.FlagWord(), f.width, f.mZeroString, f.mDecPlaces, f.iZeroString, f.iDecPlaces, isDefault,
                             f.mScale, f.iScale);
  }
  // A plain register of a type bound to a new format with that format's
  // metric decimal places.
  corRegister& Plain(const char16_t* id, int type, const FormatFields& format = kDefaultFormat,
                     const char16_t* prefix = u"", const char16_t* postfix = u"") {
    corRegister& reg = registers.AddPlain(id, type);
    reg.SetFormat(AddFormat(format), prefix, postfix, 0, format.mDecPlaces);
    return reg;
  }

  // A toolpath table "T" (or a tool table) with that layout.
  corTableBase& Table(const corTableLayout& layout, const char16_t* type = u"ToolPath Table",
                      const char16_t* heading = u"") {
    corTableDefinition definition{.name = u"table", .type = type, .heading = heading, .configReference = u"none"};
    definition.layout = layout;
    return *tables.CreateTable(u"T", definition, &registers, &formats);
  }

  static corPreloadInfo Record(Values values) {
    corPreloadInfo record;
    for (const auto& [name, value] : values) record.AddValue(name, value);
    return record;
  }
  utlSafePointer<corPreloadInfo> AddToolpath(Values values) { return Add(toolpaths, values); }
  utlSafePointer<corPreloadInfo> AddTool(Values values) { return Add(tools, values); }

  utlBstring Text(corTableBase& table, int row = -1) {
    table.EvaluateRows(&shared);
    return table.GetText(row);
  }
  // The lines of a table text: a line break first, none after the last.
  static utlBstring Lines(std::initializer_list<const char16_t*> lines) {
    utlBstring text;
    for (const char16_t* line : lines) text += utlBstring(u"\r\n") + line;
    return text;
  }

  corSharedData shared;
  RecordingOutput output;
  TestRegisterTable registers{&shared, &output};
  corWordFormatMap formats{nullptr, &shared, &output};
  corPreloadInfoList tools, toolpaths;
  corTableMap tables;

 private:
  static utlSafePointer<corPreloadInfo> Add(corPreloadInfoList& list, Values values) {
    utlSafePointer<corPreloadInfo> link;
    list.Add(Record(values), link);
    return link;
  }
};

}  // namespace qvtest
