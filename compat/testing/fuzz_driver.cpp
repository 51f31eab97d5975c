// The fuzz targets' driver when libFuzzer is not linked (g++ builds, CI):
// replays every file of the corpus folders given, then mutates them (byte
// flips, overwrites, truncations, insertions, erasures, repeats, splices of
// two entries) until a number of runs or seconds is reached. The same seed
// gives the same inputs in the same order. Takes libFuzzer's flags:
//   <target> [-runs=N] [-max_total_time=S] [-seed=N] [-timeout=S] [-max_len=N] dirs-or-files...
// A file given alone is replayed only (to reproduce a finding). An input that
// crashes or hangs is written to ./crash-<target>-<run> before the process ends.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

// The targets that run the engine allocate and free megabytes per input:
// under AddressSanitizer's default quarantine (256 MB) every input then
// takes fresh pages, and their faults cost more than the input's run. A
// smaller quarantine still holds what the last few inputs freed. ASAN_OPTIONS
// given to a run comes after this and wins.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Options {
  long long runs = -1;
  double seconds = 0.0;
  unsigned long long seed = 1;
  unsigned timeout = 20;
  std::size_t maxLength = 64 * 1024;
  std::vector<fs::path> inputs;
};

// The input being run, kept where the signal handlers can write it out.
const Bytes* current = nullptr;
char crashPath[512] = "crash";

void SaveCurrent() {
  if (!current) return;
  if (std::FILE* file = std::fopen(crashPath, "wb")) {
    std::fwrite(current->data(), 1, current->size(), file);
    std::fclose(file);
    std::fprintf(stderr, "fuzz driver: input written to %s (%zu bytes)\n", crashPath, current->size());
  }
}

void OnFatalSignal(int signal) {
  if (signal == SIGALRM) std::fprintf(stderr, "fuzz driver: an input ran past the time-out\n");
  SaveCurrent();
  ::signal(signal, SIG_DFL);
  ::raise(signal == SIGALRM ? SIGABRT : signal);
}

bool ReadFlag(const char* argument, const char* name, std::string& value) {
  const std::size_t length = std::strlen(name);
  if (std::strncmp(argument, name, length) != 0 || argument[length] != '=') return false;
  value = argument + length + 1;
  return true;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string value;
    if (ReadFlag(argv[i], "-runs", value)) options.runs = std::atoll(value.c_str());
    else if (ReadFlag(argv[i], "-max_total_time", value))
      options.seconds = std::atof(value.c_str());
    else if (ReadFlag(argv[i], "-seed", value))
      options.seed = std::strtoull(value.c_str(), nullptr, 10);
    else if (ReadFlag(argv[i], "-timeout", value))
      options.timeout = static_cast<unsigned>(std::atoi(value.c_str()));
    else if (ReadFlag(argv[i], "-max_len", value))
      options.maxLength = static_cast<std::size_t>(std::atoll(value.c_str()));
    else if (argv[i][0] == '-')
      std::fprintf(stderr, "fuzz driver: flag %s ignored\n", argv[i]);
    else
      options.inputs.emplace_back(argv[i]);
  }
  return options;
}

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Bytes> LoadCorpus(const std::vector<fs::path>& inputs) {
  std::vector<Bytes> corpus;
  for (const fs::path& input : inputs) {
    std::error_code error;
    if (fs::is_regular_file(input, error)) {
      corpus.push_back(ReadBytes(input));
      continue;
    }
    std::vector<fs::path> files;
    // Into subfolders too, as libFuzzer reads a corpus.
    for (const auto& entry : fs::recursive_directory_iterator(input, error))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());  // the order of the seed, not of the folder
    for (const fs::path& file : files) corpus.push_back(ReadBytes(file));
  }
  return corpus;
}

class Mutator {
 public:
  Mutator(unsigned long long seed, std::size_t maxLength) : random_(seed), maxLength_(maxLength) {}

  Bytes Mutate(const std::vector<Bytes>& corpus) {
    Bytes data = corpus.empty() ? Bytes{} : corpus[Below(corpus.size())];
    const std::size_t steps = 1 + Below(4);
    for (std::size_t i = 0; i < steps; ++i) Step(data, corpus);
    if (data.size() > maxLength_) data.resize(maxLength_);
    return data;
  }

 private:
  std::size_t Below(std::size_t limit) { return limit == 0 ? 0 : static_cast<std::size_t>(random_() % limit); }
  std::uint8_t AnyByte() {
    // Bytes that matter to text and binary formats come more often.
    static constexpr std::uint8_t kSpecial[] = {0, 0xFF, 0x7F, 0x80, '<', '>', '/', '"', ';', ' ', '\n', '-', '9', '.'};
    return Below(2) ? kSpecial[Below(sizeof kSpecial)] : static_cast<std::uint8_t>(random_());
  }

  void Step(Bytes& data, const std::vector<Bytes>& corpus) {
    const std::size_t at = Below(data.size() + 1);
    switch (Below(7)) {
      case 0:  // flip a bit
        if (!data.empty()) data[Below(data.size())] ^= static_cast<std::uint8_t>(1u << Below(8));
        break;
      case 1:  // overwrite a byte
        if (!data.empty()) data[Below(data.size())] = AnyByte();
        break;
      case 2:  // truncate
        data.resize(at);
        break;
      case 3: {  // insert a few bytes
        const std::size_t count = 1 + Below(8);
        for (std::size_t i = 0; i < count; ++i) data.insert(data.begin() + static_cast<long>(at), AnyByte());
        break;
      }
      case 4:  // erase a range
        data.erase(data.begin() + static_cast<long>(at),
                   data.begin() + static_cast<long>(std::min(data.size(), at + 1 + Below(16))));
        break;
      case 5: {  // repeat a range
        const std::size_t length = std::min(data.size() - at, 1 + Below(64));
        const Bytes piece(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + length));
        data.insert(data.begin() + static_cast<long>(Below(data.size() + 1)), piece.begin(), piece.end());
        break;
      }
      default: {  // splice: this entry's head, another's tail
        if (corpus.empty()) break;
        const Bytes& other = corpus[Below(corpus.size())];
        const std::size_t from = Below(other.size() + 1);
        data.resize(at);
        data.insert(data.end(), other.begin() + static_cast<long>(from), other.end());
        break;
      }
    }
  }

  std::mt19937_64 random_;
  std::size_t maxLength_;
};

void RunOne(const Bytes& data, unsigned timeout) {
  current = &data;
  alarm(timeout);
  LLVMFuzzerTestOneInput(data.data(), data.size());
  alarm(0);
  current = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::snprintf(crashPath, sizeof crashPath, "crash-%s", fs::path(argv[0]).filename().c_str());
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM}) ::signal(signal, OnFatalSignal);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(SaveCurrent);

  const std::vector<Bytes> corpus = LoadCorpus(options.inputs);
  RunOne(Bytes{}, options.timeout);
  for (const Bytes& entry : corpus) RunOne(entry, options.timeout);
  const bool replayOnly = options.inputs.size() == 1 && fs::is_regular_file(options.inputs.front());
  if (replayOnly || (options.runs < 0 && options.seconds <= 0)) {
    std::fprintf(stderr, "fuzz driver: %zu inputs replayed\n", corpus.size() + 1);
    return 0;
  }

  Mutator mutator(options.seed, options.maxLength);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.seconds);
  long long runs = 0;
  while (options.runs < 0 || runs < options.runs) {
    if (options.seconds > 0 && (runs & 15) == 0 && std::chrono::steady_clock::now() >= deadline) break;
    const Bytes data = mutator.Mutate(corpus);
    RunOne(data, options.timeout);
    ++runs;
  }
  std::fprintf(stderr, "fuzz driver: %zu inputs replayed, %lld mutations run (seed %llu)\n", corpus.size() + 1, runs,
               options.seed);
  return 0;
}
