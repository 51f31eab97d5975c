// Runs the built qvlBatch on generated toolpaths of 10^4, 10^5 and 10^6
// moves (ASCII and binary CLDATA, XML-CLDATA) on the streaming and the
// document road, and prints the wall time, moves per second and the
// program's peak resident memory for each run.
//   batch_bench [--keep] [moves...]
// --keep leaves the generated files and NC files in the temporary folder.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch/benchmark/BenchToolpath.h"
#include "compat/text/unicode.h"
#include "pathinput/trdCLDATAReaderAscii.h"
#include "pathinput/trdStandardRecordMap.h"
#include "pathinput/trdXMLWriterDOM.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kProgram = fs::path(QV_STAGE_DIR) / "sys/exec/qvlBatch";
const fs::path kOptionFile = fs::path(QV_SOURCE_DIR) / "examples/mill3axis.qvopt";

struct Inputs {
  fs::path ascii, binary, xml;
  long moves = 0;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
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
  } catch (int) {
    std::fprintf(stderr, "reading %s failed: %s\n", ascii.c_str(), output.LastMsgText().ToUtf8().c_str());
    return false;
  }
  return document.GetDocument().Save(qvtext::Utf8ToUtf16(xml.string())) == qvcom::S_OK;
}

bool Generate(const fs::path& folder, long moves, Inputs& inputs) {
  const std::string stem = (folder / ("bench" + std::to_string(moves))).string();
  inputs.ascii = stem + "a.cut";
  inputs.binary = stem + "b.cut";
  inputs.xml = stem + ".cxm";
  std::FILE* ascii = std::fopen(inputs.ascii.c_str(), "wb");
  std::FILE* binary = std::fopen(inputs.binary.c_str(), "wb");
  if (!ascii || !binary) return false;
  inputs.moves = BenchToolpath(ascii, binary).Write(moves);
  std::fclose(ascii);
  std::fclose(binary);
  return WriteProgramModel(inputs.ascii, inputs.xml);
}

// Generates in a child process: the runs are started from this one, and a
// started program's peak memory counts what its parent held when it started.
bool GenerateApart(const fs::path& folder, long moves, Inputs& inputs) {
  const pid_t pid = fork();
  if (pid == 0) _exit(Generate(folder, moves, inputs) ? 0 : 1);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  const std::string stem = (folder / ("bench" + std::to_string(moves))).string();
  inputs = {stem + "a.cut", stem + "b.cut", stem + ".cxm",
            (moves + BenchToolpath::kMovesPerBlock - 1) / BenchToolpath::kMovesPerBlock * BenchToolpath::kMovesPerBlock};
  return true;
}

struct Measure {
  int status = -1;
  double seconds = 0.0;
  long peakKiB = 0;
};

// Starts qvlBatch and takes its peak memory from the kernel as it ends.
Measure Run(const fs::path& input, const fs::path& output, const fs::path& log, const char* road) {
  std::vector<std::string> argv = {kProgram.string(), kOptionFile.string(), input.string(), "-t", output.string(),
                                   road};
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Measure measure;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, pointers.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    measure.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    measure.peakKiB = usage.ru_maxrss;
  }
  measure.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return measure;
}

}  // namespace

int main(int argc, char** argv) {
  bool keep = false;
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--keep")
      keep = true;
    else
      sizes.push_back(std::atol(argv[i]));
  }
  if (sizes.empty()) sizes = {10000, 100000, 1000000};

  const fs::path folder = fs::temp_directory_path() / "qv-batch-bench";
  fs::create_directories(folder / "config");
  // The runs register the components in a settings folder of their own.
  setenv("QUORVEL_CONFIG_HOME", (folder / "config").c_str(), 1);

  std::printf("%9s %-7s %-18s %8s %12s %10s %s\n", "moves", "input", "road", "seconds", "moves/s", "peak MB", "exit");
  for (const long size : sizes) {
    Inputs inputs;
    if (!GenerateApart(folder, size, inputs)) {
      std::fprintf(stderr, "cannot write the toolpaths of %ld moves in %s\n", size, folder.c_str());
      return 1;
    }
    const std::pair<const char*, fs::path> files[] = {
        {"ascii", inputs.ascii}, {"binary", inputs.binary}, {"xml", inputs.xml}};
    for (const auto& [kind, input] : files) {
      for (const char* road : {"-performance:sax", "-performance:dom"}) {
        const fs::path output = folder / (input.stem().string() + road + ".tap");
        const Measure m = Run(input, output, folder / (input.stem().string() + road + ".log"), road);
        std::printf("%9ld %-7s %-18s %8.3f %12.0f %10.1f %d\n", inputs.moves, kind, road, m.seconds,
                    inputs.moves / m.seconds, m.peakKiB / 1024.0, m.status);
        std::fflush(stdout);
        if (!keep) fs::remove(output);
      }
    }
    if (!keep)
      for (const fs::path& file : {inputs.ascii, inputs.binary, inputs.xml}) fs::remove(file);
  }
  if (keep) std::printf("files kept in %s\n", folder.c_str());
  return 0;
}
