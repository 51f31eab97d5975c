#pragma once
// What the processor tests share: a processor over a message output that
// keeps every error number, machines loaded from the staged templates or
// from definition texts, and moves whose handed-out positions are collected.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/util/utlReportedError.h"
#include "kinematics/matGlobalTolerances.h"
#include "kinematics/mxsProcessor.h"
#include "kinematics/testing/DefinitionTestSupport.h"

namespace qvtest {

// Three linear axes, the Y axis under the table: the definition reverses it.
inline const char16_t* const kTableYMachine =
    uR"(<?xml version="1.0"?>
<machine>
  <table_attach_point PART="table" X="0" Y="0" Z="10"/>
  <head_attach_point PART="head" X="0" Y="0" Z="200" I="0" J="0" K="1"/>
  <machine_part NAME="bed"/>
  <machine_part NAME="Y slide">
    <axis><control_info ADDRESS="Y" MIN="-300" MAX="300"/><simple_linear X="10" Y="0" Z="0" I="0" J="1" K="0"/></axis>
    <machine_part NAME="table"/>
  </machine_part>
  <machine_part NAME="X slide">
    <axis><control_info ADDRESS="X" MIN="-500" MAX="500"/><simple_linear I="1" J="0" K="0"/></axis>
    <machine_part NAME="Z slide">
      <axis><control_info ADDRESS="Z" VALUE="50" MIN="-400" MAX="400"/><simple_linear I="0" J="0" K="1"/></axis>
      <machine_part NAME="head"/>
    </machine_part>
  </machine_part>
</machine>)";

// A rotary table A about x under a vertical tool, limits in degrees: the
// tool direction in the part is (0, sin A, cos A).
inline std::u16string RotaryTableA(const char16_t* minimum, const char16_t* maximum) {
  return std::u16string(
             uR"(<machine>
  <table_attach_point PART="table" X="0" Y="0" Z="0"/>
  <head_attach_point PART="head" X="0" Y="0" Z="0" I="0" J="0" K="1"/>
  <machine_part><axis><control_info ADDRESS="A" MIN=")") +
         minimum + u"\" MAX=\"" + maximum +
         uR"("/><simple_rotary I="1" J="0" K="0"/></axis>
    <machine_part NAME="table"/></machine_part>
  <machine_part><axis><control_info ADDRESS="X" MIN="-900" MAX="900"/><simple_linear I="1" J="0" K="0"/></axis>
  <machine_part><axis><control_info ADDRESS="Y" MIN="-900" MAX="900"/><simple_linear I="0" J="1" K="0"/></axis>
  <machine_part><axis><control_info ADDRESS="Z" MIN="-900" MAX="900"/><simple_linear I="0" J="0" K="1"/></axis>
  <machine_part NAME="head"/></machine_part></machine_part></machine_part>
</machine>)";
}

class ProcessorTest : public ::testing::Test {
 protected:
  ProcessorTest() {
    matGlobalTolerances().SetDefaults();
    messages.SetLocale(locale.Get(), 1);  // puts the arguments in
    messages.SetMessageCategory(utlInfoOutput::kMultiaxisError);
  }
  ~ProcessorTest() override { matGlobalTolerances().SetDefaults(); }

  void LoadTemplate(int axes) {
    processor.reader.configuration.axesNumber = axes;
    processor.reader.configuration.initialToolVector = matVector3D(0, 0, 1);
    Load(u"", mtkKinematicsReader::kFromTemplate);
  }
  void LoadListing(const char16_t* text) { Load(text, mtkKinematicsReader::kFromListing); }
  void LoadFile(const std::string& name) {
    Load(utlBstring::FromUtf8(DefinitionPath(name)), mtkKinematicsReader::kFromFile);
  }
  void Load(const utlBstring& text, int mode) {
    utlBstring info;
    try {
      processor.LoadKinematics(text, mode, kStagedRoot, &info);
    } catch (const utlReportedError&) {
      FAIL() << "load failed: " << messages.LastMsgText().ToUtf8();
    }
  }

  // The positions a move to the aim hands out; none when it fails.
  std::vector<mtkPosition> Move(const matVector3D& point, const matVector3D& vector = {0, 0, 1}) {
    mtkSpacePosition aim(point, vector, vector, -1.0);
    if (!processor.SetAimPosition(aim)) return {};
    return HandOut();
  }
  std::vector<mtkPosition> HandOut() {
    std::vector<mtkPosition> positions;
    while (const mtkPosition* next = processor.NextLinearizedPosition()) positions.push_back(*next);
    return positions;
  }
  // The number of the error that `action` raised; 0 when it raised none.
  template <class Action>
  int RaisedError(Action&& action) {
    try {
      action();
    } catch (const utlReportedError&) {
      return (-messages.GetStoredCode()) & 0x3FF;
    }
    return 0;
  }
  // The last message without its category line.
  std::string LastText() const {
    const std::string text = messages.LastMsgText().ToUtf8();
    const std::size_t heading = text.find("!\n");
    return heading == std::string::npos ? text : text.substr(heading + 2);
  }

  qvcom::ComPtr<RecordingLocale> locale = qvcom::MakeObject<RecordingLocale>();
  RecordingMessages messages;
  mxsProcessor processor{&messages};
};

}  // namespace qvtest
