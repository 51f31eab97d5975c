// The file a document walk leaves: the NC program, the debug listing, a
// failed run's marked file, an output that cannot be created.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/processing/processors/corDocumentProcessor.h"
#include "engine/processing/processors/testing/ProcessorHarness.h"

namespace {

using qvtest::ExpectRaised;
using qvtest::ProcessorHarness;

const std::u16string kProgram = ProcessorHarness::Program(u"<PS/><TP/><MS/><LM/><LM/><PE/>");

// Literal blocks of a small program; the option file is read with the
// engine in the mode of the run, so the texts are made after the mode is set.
void AddBlocks(ProcessorHarness& h) {
  h.Block(u"PS", {u"%"});
  h.Block(u"TP", {u"\r\n(PATH A<B)"});
  h.Block(u"LM", {u"\r\nG1 X1", u"\r\nG1 Y1"});
  h.Block(u"PE", {u"\r\nM30"});
}

TEST(WalkOutput, NormalModeWritesTheBlockTexts) {
  ProcessorHarness h;
  AddBlocks(h);
  h.Run(kProgram);
  EXPECT_EQ(h.ReadFile(), "%\r\n(PATH A<B)\r\nG1 X1\r\nG1 Y1\r\nG1 X1\r\nG1 Y1\r\nM30");
}

TEST(WalkOutput, DebugModeWritesTheListing) {
  ProcessorHarness h(ProcessorHarness::kDebug);
  AddBlocks(h);
  h.Run(kProgram);
  EXPECT_EQ(h.ReadFile(),
            "<html><head><style></style></head><body>"
            "<div blockCode=\"PS\"><pre> %</pre></div>"
            "<div blockCode=\"TP\"><pre>\r\n (PATH A&lt;B)</pre></div>"
            "<div blockCode=\"LM\"><pre>\r\n G1 X1\r\n G1 Y1</pre></div>"
            "<div blockCode=\"LM\"><pre>\r\n G1 X1\r\n G1 Y1</pre></div>"
            "<div blockCode=\"PE\"><pre>\r\n M30</pre></div>"
            "</body></html>");
}

// The run control closes the output of a failed walk with CloseWithErrors.
TEST(WalkOutput, AFailedRunKeepsWhatWasWrittenUnderTheBannerAndTheErrName) {
  for (const int mode : {ProcessorHarness::kNormal, ProcessorHarness::kDebug}) {
    SCOPED_TRACE(mode);
    ProcessorHarness h(mode);
    AddBlocks(h);
    // The init command writes: the run fails at the first toolpath, after two moves.
    h.Block(u"TI", {u"G90"});
    ExpectRaised(h.engine, 46, [&] { h.Run(ProcessorHarness::Program(u"<LM/><LM/><TP/><LM/><PE/>")); });
    h.engine.OutputController->CloseWithErrors();
    const std::string banner = "[ This file has been processed with errors!!! ]\r\n";
    if (mode == ProcessorHarness::kNormal) {
      EXPECT_FALSE(std::filesystem::exists(h.Path("part.tap")));
      EXPECT_EQ(h.ReadFile("part.err"), banner + "G1 X1\r\nG1 Y1\r\nG1 X1\r\nG1 Y1");
      EXPECT_EQ(h.engine.OutputController->GetFileName(), utlBstring::FromUtf8(h.Path("part.err").string()));
    } else {
      EXPECT_EQ(h.ReadFile(),
                "<html><head><style></style></head><body>"
                "<div style='background-color:#FF0000;color:#FFFF00;font:bold 16 Arial'>" +
                    banner +
                    "</div>"
                    "<div blockCode=\"LM\"><pre> G1 X1\r\n G1 Y1</pre></div>"
                    "<div blockCode=\"LM\"><pre>\r\n G1 X1\r\n G1 Y1</pre></div>"
                    "</body></html>");
    }
  }
}

TEST(WalkOutput, AnOutputThatCannotBeCreatedFailsTheRunBeforeTheFirstCommand) {
  ProcessorHarness h;
  AddBlocks(h);
  h.engine.OutputController->SetFileName(utlBstring::FromUtf8(h.Path("missing/part.tap").string()));
  const auto error = ExpectRaised(h.engine, 126, [&] { h.Run(kProgram); });
  EXPECT_EQ(error.flagOrKind, 1);
  EXPECT_EQ(error.args.at(0), utlBstring::FromUtf8(h.Path("missing/part.tap").string()));
  EXPECT_EQ(error.args.at(1), utlInfoOutput::SystemErrorText(ENOENT));
  EXPECT_EQ(h.engine.CommandsRead, 0);
  h.engine.OutputController->CloseWithErrors();
  EXPECT_TRUE(std::filesystem::is_empty(h.folder.Path()));

  ProcessorHarness unnamed;
  AddBlocks(unnamed);
  unnamed.engine.OutputController->SetFileName(u"");
  ExpectRaised(unnamed.engine, 92, [&] { unnamed.Run(kProgram); });
}

}  // namespace
