// Runs the built qvlBatch on generated toolpaths and prints, for each run,
// the wall time, moves per second, the program's peak resident memory and
// the time as a multiple of the floor program (cldata_floor) run on the
// same toolpath's ASCII file in the same run: on a shared machine absolute
// times scatter, the ratio holds.
//
// 3-axis (examples/mill3axis.qvopt): the mixed toolpath as ASCII CLDATA,
// binary CLDATA and XML-CLDATA, on the streaming road and on the document
// road; beside the document road, the time the translator alone takes to
// build the same program model ("model"), and the document road's walk of
// the model (its time less that).
// 5-axis (examples/mill5axis_ac.qvopt): the toolpath with its workplane
// change on both roads, and without it (and without a TOOLPATH directive)
// on the streaming road, whose commands then wait to the end of the program.
//
//   batch_bench [--keep] [--repeat N] [--3axis | --5axis] [moves...]
// --keep leaves the generated files and NC files in the temporary folder.
// --repeat N runs every row N times and prints its fastest run (and the
// largest peak memory of the N): on a shared machine one run can take half
// as long again as the next.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "compat/text/unicode.h"
#include "compat/xml/document.h"
#include "engine/foundation/util/utlReportedError.h"
#include "pathinput/trdCLDATAReaderAscii.h"
#include "pathinput/trdCLDATAReaderBin.h"
#include "pathinput/trdStandardRecordMap.h"
#include "pathinput/trdXMLWriterDOM.h"
#include "tests/toolpaths/FiveAxisToolpath.h"
#include "tests/toolpaths/MixedToolpath.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kProgram = fs::path(QV_STAGE_DIR) / "sys/exec/qvlBatch";
const fs::path kFloor = fs::path(QV_FLOOR_PROGRAM);
const fs::path kExamples = fs::path(QV_SOURCE_DIR) / "examples";

struct Measure {
  int status = -1;
  double seconds = 0.0;
  long peakKiB = 0;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits for a child and takes its peak memory from the kernel as it ends.
Measure WaitFor(pid_t pid, std::chrono::steady_clock::time_point start) {
  Measure measure;
  int status = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    measure.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    measure.peakKiB = usage.ru_maxrss;
  }
  measure.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return measure;
}

// Starts a program with its standard error in `log`.
Measure Spawn(const fs::path& program, std::vector<std::string> argv, const fs::path& log) {
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, pointers.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return WaitFor(pid, start);
}

// Runs `work` in a child process: the runs are started from this one, and a
// started program's peak memory counts what its parent held when it started.
Measure InChild(const std::function<bool()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) _exit(work() ? 0 : 1);
  return WaitFor(pid, start);
}

// The translator's work on the document road, without the engine: the
// program model built from CLDATA, or an XML-CLDATA file loaded.
bool BuildModel(const fs::path& input, const char* kind) {
  if (std::string(kind) == "xml") {
    qvxml::Document document;
    // As the processor loads it: white space between elements is layout.
    document.SetPreserveWhiteSpace(false);
    return document.LoadFile(qvtext::Utf8ToUtf16(input.string()));
  }
  trdRecordMap map;
  trdBuildStandardRecordMap(map);
  trdInfoOutput output;
  trdCLDATAReaderAscii ascii(output);
  trdCLDATAReaderBin binary(output);
  trdCLDATAReaderBase& reader = std::string(kind) == "binary" ? static_cast<trdCLDATAReaderBase&>(binary) : ascii;
  reader.SetRecordMap(&map);
  trdXMLWriterDOM document;
  reader.SetWriter(&document);
  const std::string file = ReadAll(input);
  try {
    reader.ReadFile(file);
  } catch (const utlReportedError&) {
    std::fprintf(stderr, "reading %s failed: %s\n", input.c_str(), output.LastMsgText().ToUtf8().c_str());
    return false;
  }
  return true;
}

// The XML-CLDATA file: the ASCII file read into the program model, saved.
bool WriteProgramModel(const fs::path& ascii, const fs::path& xml) {
  trdRecordMap map;
  trdBuildStandardRecordMap(map);
  trdInfoOutput output;
  trdCLDATAReaderAscii reader(output);
  reader.SetRecordMap(&map);
  trdXMLWriterDOM document;
  reader.SetWriter(&document);
  const std::string file = ReadAll(ascii);
  try {
    reader.ReadFile(file);
  } catch (const utlReportedError&) {
    return false;
  }
  return document.GetDocument().Save(qvtext::Utf8ToUtf16(xml.string())) == qvcom::S_OK;
}

// The fastest of `runs` measures; a failed run's status wins.
Measure Best(int runs, const std::function<Measure()>& measure) {
  Measure best = measure();
  for (int i = 1; i < runs; ++i) {
    const Measure next = measure();
    if (next.status != 0 && best.status == 0) best.status = next.status;
    if (next.seconds < best.seconds) best.seconds = next.seconds;
    best.peakKiB = std::max(best.peakKiB, next.peakKiB);
  }
  return best;
}

class Table {
 public:
  explicit Table(fs::path folder) : folder_(std::move(folder)) {}

  static void Heading() {
    std::printf("%9s %-6s %-12s %-10s %8s %11s %9s %7s %7s %s\n", "moves", "axes", "input", "road", "seconds",
                "moves/s", "peak MB", "x floor", "walk s", "exit");
  }

  // The floor on the ASCII file that the following rows are measured against.
  void Floor(long moves, const char* axes, const fs::path& ascii) {
    const fs::path output = folder_ / "floor.tap";
    floor_ = Best(repeat, [&] {
      return Spawn(kFloor, {kFloor.string(), ascii.string(), output.string()}, folder_ / "floor.log");
    });
    Print(moves, axes, "ascii", "floor", floor_, "");
    fs::remove(output);
  }

  Measure Batch(long moves, const char* axes, const char* kind, const fs::path& optionFile, const fs::path& input,
                const char* road, const std::optional<Measure>& model = std::nullopt) {
    const std::string stem = input.stem().string() + "-" + road;
    const fs::path output = folder_ / (stem + ".tap");
    const Measure m = Best(repeat, [&] {
      return Spawn(kProgram,
                   {kProgram.string(), optionFile.string(), input.string(), "-t", output.string(),
                    std::string("-performance:") + road},
                   folder_ / (stem + ".log"));
    });
    char walk[32] = "";
    if (model) std::snprintf(walk, sizeof walk, "%.3f", m.seconds - model->seconds);
    Print(moves, axes, kind, road, m, walk);
    if (!keep) fs::remove(output);
    return m;
  }

  Measure Model(long moves, const char* axes, const char* kind, const fs::path& input) {
    const Measure m = Best(repeat, [&] { return InChild([&] { return BuildModel(input, kind); }); });
    Print(moves, axes, kind, "model", m, "");
    return m;
  }

  bool keep = false;
  int repeat = 1;

 private:
  void Print(long moves, const char* axes, const char* kind, const char* road, const Measure& m, const char* walk) {
    std::printf("%9ld %-6s %-12s %-10s %8.3f %11.0f %9.1f %7.1f %7s %d\n", moves, axes, kind, road, m.seconds,
                moves / m.seconds, m.peakKiB / 1024.0, floor_.seconds > 0 ? m.seconds / floor_.seconds : 0.0, walk,
                m.status);
    std::fflush(stdout);
  }

  fs::path folder_;
  Measure floor_;
};

void ThreeAxis(Table& table, const fs::path& folder, long size, bool keep) {
  const std::string stem = (folder / ("mixed" + std::to_string(size))).string();
  const fs::path ascii = stem + "a.cut", binary = stem + "b.cut", xml = stem + ".cxm";
  long moves = 0;
  const Measure written = InChild([&] {
    std::FILE* a = std::fopen(ascii.c_str(), "wb");
    std::FILE* b = std::fopen(binary.c_str(), "wb");
    if (!a || !b) return false;
    MixedToolpath(a, b).Write(size);
    std::fclose(a);
    std::fclose(b);
    return WriteProgramModel(ascii, xml);
  });
  if (written.status != 0) {
    std::fprintf(stderr, "cannot write the 3-axis toolpaths of %ld moves in %s\n", size, folder.c_str());
    return;
  }
  moves = (size + MixedToolpath::kMovesPerBlock - 1) / MixedToolpath::kMovesPerBlock * MixedToolpath::kMovesPerBlock;
  const fs::path optionFile = kExamples / "mill3axis.qvopt";
  table.Floor(moves, "3", ascii);
  const std::pair<const char*, fs::path> files[] = {{"ascii", ascii}, {"binary", binary}, {"xml", xml}};
  for (const auto& [kind, input] : files) {
    table.Batch(moves, "3", kind, optionFile, input, "sax");
    const Measure model = table.Model(moves, "3", kind, input);
    table.Batch(moves, "3", kind, optionFile, input, "dom", model);
  }
  if (!keep)
    for (const fs::path& file : {ascii, binary, xml}) fs::remove(file);
}

void FiveAxis(Table& table, const fs::path& folder, long size, bool keep) {
  struct Shape {
    const char* name;
    FiveAxisToolpath::Shape shape;
    bool document;
  } shapes[] = {{"workplane", {true, true}, true},
                {"no-workplane", {true, false}, false},
                {"no-toolpath", {false, false}, false}};
  const fs::path optionFile = kExamples / "mill5axis_ac.qvopt";
  bool floorDone = false;
  for (const Shape& s : shapes) {
    const fs::path input = folder / ("five" + std::to_string(size) + s.name + ".cut");
    const Measure written = InChild([&] {
      std::FILE* file = std::fopen(input.c_str(), "wb");
      if (!file) return false;
      FiveAxisToolpath(file, s.shape).Write(size);
      return std::fclose(file) == 0;
    });
    if (written.status != 0) {
      std::fprintf(stderr, "cannot write the 5-axis toolpath of %ld moves in %s\n", size, folder.c_str());
      return;
    }
    if (!floorDone) table.Floor(size, "5", input);
    floorDone = true;
    table.Batch(size, "5", s.name, optionFile, input, "sax");
    if (s.document) {
      const Measure model = table.Model(size, "5", "ascii", input);
      table.Batch(size, "5", s.name, optionFile, input, "dom", model);
    }
    if (!keep) fs::remove(input);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool keep = false, three = true, five = true;
  int repeat = 1;
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--keep") keep = true;
    else if (argument == "--3axis")
      five = false;
    else if (argument == "--5axis")
      three = false;
    else if (argument == "--repeat" && i + 1 < argc)
      repeat = std::max(1, std::atoi(argv[++i]));
    else
      sizes.push_back(std::atol(argv[i]));
  }
  if (sizes.empty()) sizes = {10000, 100000, 1000000};

  const fs::path folder = fs::temp_directory_path() / "qv-batch-bench";
  fs::create_directories(folder / "config");
  // The runs register the components in a settings folder of their own.
  setenv("QUORVEL_CONFIG_HOME", (folder / "config").c_str(), 1);

  Table table(folder);
  table.keep = keep;
  table.repeat = repeat;
  Table::Heading();
  for (const long size : sizes) {
    if (three) ThreeAxis(table, folder, size, keep);
    if (five) FiveAxis(table, folder, size, keep);
  }
  if (keep) std::printf("files kept in %s\n", folder.c_str());
  return 0;
}
