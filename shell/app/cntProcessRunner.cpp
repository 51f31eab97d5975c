/*
 * Runs a queue of input and output pairs through one child process, talking to it in text lines
 * over two pipes. Add fills the queue and Start launches the child; SendRun then sends one run's
 * requests, ReadAnswers splits what comes back into lines, OnLine reads them and FinishRun files
 * the result and sends the next run, until EndJob closes the pipe. Poll reports progress and hands
 * over finished runs as JSON. Stop normally only asks: the grace it starts is checked in
 * ReadAnswers, so something must go on calling that.
 */
#include "shell/app/cntProcessRunner.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

#include "batch/qvlHardStop.h"
#include "batch/qvlServerProtocol.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"

extern char** environ;

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;
using Args = std::span<Variant>;

constexpr std::u16string_view kNotStarted = u"The batch program cannot be started: ";
constexpr std::u16string_view kEndedEarly = u"The batch program ended before the run did";
constexpr std::u16string_view kNotProcessed = u"Not processed: the batch program had ended before its turn";
constexpr std::u16string_view kStoppedText = u"The run was stopped";
constexpr std::u16string_view kKilledText = u"The run did not end within 3 seconds of the stop: its process was killed";
static_assert(cntProcessRunner::kStopGrace == std::chrono::seconds(3), "the text names the grace");
// Terminate's own wait for the engine, within the grace.
constexpr std::int32_t kTerminateWaitMs = 2000;

// The runners of the program, for StopAll (the UI thread alone touches them).
std::vector<cntProcessRunner*>& Runners() {
  static std::vector<cntProcessRunner*> runners;
  return runners;
}

std::string JsonText(std::u16string_view text) {
  std::string out = "\"";
  for (char c : qvtext::Utf16ToUtf8(text)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char code[8];
          std::snprintf(code, sizeof code, "\\u%04x", c);
          out += code;
        } else {
          out.push_back(c);
        }
    }
  }
  return out + "\"";
}

std::string Request(const char* verb, const char* member, std::u16string_view text) {
  return std::string(verb) + " " + member + " " + QuoteServerText(text) + "\n";
}

// A pipe may take part of the text: when 4096 of 5000 bytes went, the next write starts at 4096.
// An interrupting signal only repeats the call; another failure, or nothing written, gives false
// and may leave part of the text sent.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

using UnfinishedFile = cntProcessRunner::UnfinishedFile;

// Looks through the process's open descriptors in /proc. A process that has ended or cannot be
// looked into gives an empty list, as a failure to open the folder goes into ec instead of an
// exception.
std::vector<UnfinishedFile> OpenTemporariesOf(pid_t pid) {
  std::vector<UnfinishedFile> found;
  const std::filesystem::path process = "/proc/" + std::to_string(pid);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(process / "fd", ec)) {
    std::error_code unreadable;
    const std::string path = std::filesystem::read_symlink(entry.path(), unreadable).string();
    if (unreadable || !qvlHardStop::IsTemporaryName(path.data(), path.size())) continue;
    // Open for writing: an input of any name is read only.
    std::ifstream info(process / "fdinfo" / entry.path().filename());
    std::string key;
    // The kernel writes the flags in octal: 0100002 masked with O_ACCMODE leaves 2, which is
    // O_RDWR, so that file is kept.
    unsigned long flags = 0;
    while (info >> key && key != "flags:") info.ignore(4096, '\n');
    if (!(info >> std::oct >> flags) || (flags & O_ACCMODE) == O_RDONLY) continue;
    struct stat open {};
    if (::stat(entry.path().c_str(), &open) != 0) continue;
    found.push_back({path, open.st_dev, open.st_ino});
  }
  return found;
}

// The files removed, each only while its name still leads to that file
// (a run that finished renamed it to its output; another took the name).
std::vector<std::string> RemoveUnfinished(const std::vector<UnfinishedFile>& files) {
  std::vector<std::string> removed;
  for (const UnfinishedFile& file : files) {
    struct stat now {};
    // lstat does not follow a link, so a symbolic link that took the name is left alone, as is a
    // file with another inode.
    if (::lstat(file.path.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == file.device &&
        now.st_ino == file.inode && ::unlink(file.path.c_str()) == 0)
      removed.push_back(file.path);
  }
  return removed;
}

// The bytes a process has read from files and pipes so far (its
// threads' together); 0 when the kernel does not tell.
std::uint64_t BytesReadBy(pid_t pid) {
  // The file holds pairs such as rchar: 1500, and rchar counts from the start of the process, so a
  // caller needs an earlier value to subtract.
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// The size of the file named by `path`, or 0.
std::uint64_t FileSize(std::u16string_view path) {
  const std::optional<std::string> name = qvtext::PathToBytes(path);
  struct stat st {};
  return name && ::stat(name->c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
}

template <class F>
qvcom::DispatchTable<cntProcessRunner>::Handler TwoTexts(F f) {
  return [f](cntProcessRunner& self, Args args, Variant* result) -> HRESULT {
    Bstr first, second;
    if (HRESULT hr = qvcom::ArgString(args, 0, &first); qvcom::Failed(hr)) return hr;
    if (HRESULT hr = qvcom::ArgString(args, 1, &second); qvcom::Failed(hr)) return hr;
    *result = Variant((self.*f)(first.View(), second.View()));
    return qvcom::S_OK;
  };
}

}  // namespace

cntProcessRunner::cntProcessRunner(std::filesystem::path batchProgram, GtkWidget* window)
    : program_(std::move(batchProgram)), window_(window) {
  // GLib sets window_ to null when the window is destroyed, so the later checks of it hold even if
  // the runner lives longer.
  if (window_) g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  Runners().push_back(this);
}

cntProcessRunner::~cntProcessRunner() {
  // A page that goes away stops its job: nothing runs on unseen.
  if (jobActive_) Stop();
  // Stop may only have asked. Reading on lets the run end by itself, or be killed once the grace
  // is over, and both ways lead to EndJob, which ends this loop.
  while (jobActive_) {
    ReadAnswers();
    if (jobActive_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ChildEnded(true);
  WatchEscape(false);
  if (window_) g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  std::erase(Runners(), this);
}

const qvcom::DispatchTable<cntProcessRunner>& cntProcessRunner::DispatchMembers() {
  static const auto table = [] {
    qvcom::DispatchTable<cntProcessRunner> t;
    t.Method(u"Claim", 1, TwoTexts(&cntProcessRunner::Claim));
    t.Method(u"Add", 2, TwoTexts(&cntProcessRunner::Add));
    t.Method(u"Start", 3, [](cntProcessRunner& self, Args args, Variant* result) -> HRESULT {
      Bstr option, text, mode;
      if (HRESULT hr = qvcom::ArgString(args, 0, &option); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgString(args, 1, &text, Bstr(u"")); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgString(args, 2, &mode, Bstr(u"normal")); qvcom::Failed(hr)) return hr;
      *result = Variant(self.Start(option.View(), text.View(), mode.View()));
      return qvcom::S_OK;
    });
    t.Method(u"Poll", 4, [](cntProcessRunner& self, Args, Variant* result) {
      *result = Variant(self.Poll());
      return qvcom::S_OK;
    });
    t.Method(u"Stop", 5, [](cntProcessRunner& self, Args, Variant*) {
      self.Stop();
      return qvcom::S_OK;
    });
    t.Get(u"Running", 6, [](cntProcessRunner& self, Args, Variant* result) {
      *result = Variant(std::int32_t{self.Running() ? 1 : 0});
      return qvcom::S_OK;
    });
    return t;
  }();
  return table;
}

std::u16string cntProcessRunner::Claim(std::u16string_view input, std::u16string_view output) {
  const std::optional<std::u16string> earlier = claims_.Claim(input, output);
  return earlier ? SameOutputRefusal(input, *earlier) : std::u16string();
}

// Queues the pair only when its claim is granted, and not while a job is going, as SendRun walks
// the queue by index and EndJob empties it.
std::u16string cntProcessRunner::Add(std::u16string_view input, std::u16string_view output) {
  if (jobActive_) return u"A run is going: stop it first (Escape).";
  std::u16string refusal = Claim(input, output);
  if (refusal.empty()) queue_.push_back(Run{std::u16string(input), std::u16string(output), {}, false, {}});
  return refusal;
}

// Gives an empty text once the child has been started, or else the reason it was not. Success says
// nothing about the runs: their results come through Poll.
std::u16string cntProcessRunner::Start(std::u16string_view optionFile, std::u16string_view optionText,
                                       std::u16string_view mode) {
  if (jobActive_) return u"A run is going: stop it first (Escape).";
  if (queue_.empty()) return u"Nothing to process.";
  realOptionFile_ = std::u16string(optionFile);
  // The two differ only when edited text is given: optionFile_ is what the child reads,
  // realOptionFile_ the file that no output may overwrite.
  optionFile_ = realOptionFile_;
  mode_ = mode == u"debug" ? u"debug" : u"normal";
  if (!optionText.empty()) {
    // The page's edited copy, under the option file's own name (the NC
    // program names it), in a folder only this user reads.
    const std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-run-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) return std::u16string(kNotStarted) + qvtext::Utf8ToUtf16(std::strerror(errno));
    editedCopyFolder_ = name.data();
    const std::filesystem::path copy =
        editedCopyFolder_ / std::filesystem::path(qvtext::Utf16ToUtf8(optionFile)).filename();
    std::ofstream out(copy, std::ios::binary);
    out << qvtext::Utf16ToUtf8(optionText);
    // Closed before the test, because a full disk may show only when the buffer is flushed.
    out.close();
    if (!out) {
      RemoveEditedCopy();
      return u"The edited option file cannot be written for the run: " + qvtext::Utf8ToUtf16(copy.string());
    }
    optionFile_ = qvtext::Utf8ToUtf16(copy.string());
  }

  int toChild[2], fromChild[2];
  if (::pipe2(toChild, O_CLOEXEC) != 0) return std::u16string(kNotStarted) + qvtext::Utf8ToUtf16(std::strerror(errno));
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    return std::u16string(kNotStarted) + qvtext::Utf8ToUtf16(std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  // The server inherits its standard streams and nothing else, whatever a
  // library of the window opened without close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own: Ctrl+C in the terminal reaches the window, which
  // stops the run so that it cleans up; the child is not cut off mid-run.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attributes, 0);
  // A child inherits blocked and ignored signals. An empty mask and the default actions make these
  // four work in it whatever the window has set.
  sigset_t none, defaults;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigemptyset(&defaults);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  const std::string path = program_.string();
  std::string embedding = "-embedding";
  char* argv[] = {const_cast<char*>(path.c_str()), embedding.data(), nullptr};
  pid_t pid = -1;
  // posix_spawn returns the error number itself and does not promise errno, so strerror gets this
  // value.
  const int error = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  if (error != 0) {
    ::close(toChild[1]);
    ::close(fromChild[0]);
    RemoveEditedCopy();
    return std::u16string(kNotStarted) + qvtext::Utf8ToUtf16(path + ": " + std::strerror(error));
  }
  pid_ = pid;
  in_ = toChild[1];
  // The window's copy of the write end is closed above, so this end sees end of file once the
  // child has gone.
  out_ = fromChild[0];
  ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
  // Lets answers arrive through the main loop without a Poll. The source holds a bare pointer to
  // the runner, so ChildEnded must remove it before the runner goes.
  watch_ = g_unix_fd_add(out_, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), &OnReadable, this);
  pending_.clear();
  jobActive_ = true;
  stopping_ = false;
  current_ = -1;
  WatchEscape(true);
  // Comes after the state is set: if every run is refused, SendRun ends the whole job before it
  // returns.
  SendRun();
  return {};
}

void cntProcessRunner::SendRun() {
  ++current_;
  step_ = 0;
  total_ = 0;
  firstError_.clear();
  while (static_cast<std::size_t>(current_) < queue_.size()) {
    Run& run = queue_[static_cast<std::size_t>(current_)];
    // The edited copy stands for the option file: the run must not write
    // over the file it stands for either.
    const std::u16string refusal = OutputIsOptionFileRefusal(run.output, realOptionFile_);
    if (refusal.empty()) break;
    // A refused run does not reach the child; the refusal is filed as its error and the next one
    // is tried.
    finished_.push_back(Run{run.input, run.output, refusal, false, {}});
    ++current_;
  }
  if (static_cast<std::size_t>(current_) >= queue_.size()) {
    EndJob();
    return;
  }
  const Run& run = queue_[static_cast<std::size_t>(current_)];
  // How far the run has read its input is the part of the work a user can
  // follow: the reading streams the run.
  inputSize_ = FileSize(run.input);
  readBefore_ = BytesReadBy(pid_);
  outputWatch_.emplace(run.output, std::initializer_list<std::u16string_view>{run.input, realOptionFile_, optionFile_});
  removedByKill_.clear();
  writing_.clear();
  // Sent as one block without waiting for each answer. A refused put comes back through OnLine,
  // which keeps its text as the reason if Process then fails.
  const std::string requests = Request("put", "OptionFile", optionFile_) + Request("put", "SourceFile", run.input) +
                               Request("put", "OutputFile", run.output) + Request("put", "ProcessingMode", mode_) +
                               "call Process\n";
  if (!WriteAll(in_, requests)) {
    // Never started: the run left nothing, and neither will those after it.
    outputWatch_.reset();
    EndJobNotProcessed(static_cast<std::size_t>(current_));
  }
}

void cntProcessRunner::EndJobNotProcessed(std::size_t first) {
  for (std::size_t i = first; i < queue_.size(); ++i)
    finished_.push_back(Run{queue_[i].input, queue_[i].output, std::u16string(kNotProcessed), false, {}});
  EndJob();
}

void cntProcessRunner::ReadAnswers() {
  if (out_ < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n > 0) {
      pending_.append(buffer, static_cast<std::size_t>(n));
      // A chunk may end inside a line; the rest stays in pending_ until its newline comes. A line
      // can end the job and close the pipe, hence the check of out_ each time round.
      for (std::size_t end; out_ >= 0 && (end = pending_.find('\n')) != std::string::npos;) {
        const std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        OnLine(line);
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // The child has gone: a run it was making did not end as a run ends,
    // and what it was writing may still be there.
    if (jobActive_ && current_ >= 0) {
      // Must come before FinishRun, whose text on what is left names the files removed here.
      removedByKill_ = EndChildInRun();
      // The runs after this one have no program to make them.
      const std::size_t next = static_cast<std::size_t>(current_) + 1;
      // Set aside and cut from the queue, so that FinishRun finds no next run to send to the dead
      // child and ends the job; they are filed after it, in order. After a stop they are dropped
      // without a report.
      std::vector<Run> waiting(queue_.begin() + static_cast<std::ptrdiff_t>(std::min(next, queue_.size())),
                               queue_.end());
      queue_.resize(std::min(next, queue_.size()));
      FinishRun(stopping_ ? std::u16string(kStoppedText) : std::u16string(kEndedEarly));
      if (!stopping_)
        for (const Run& run : waiting)
          finished_.push_back(Run{run.input, run.output, std::u16string(kNotProcessed), false, {}});
    }
    if (jobActive_) EndJob();
    break;
  }
  if (jobActive_ && stopping_ && std::chrono::steady_clock::now() - stopAsked_ > kStopGrace) {
    // The run did not end within the grace: its process goes.
    removedByKill_ = KillChild();
    FinishRun(std::u16string(kKilledText));
    EndJob();
  }
}

void cntProcessRunner::OnLine(const std::string& line) {
  qvlServerAnswer answer;
  if (!ParseServerAnswer(line, &answer) || !jobActive_) return;
  const auto integer = [&](std::size_t i) {
    return i < answer.values.size() && answer.values[i].Type() == qvcom::VT_I4
               ? static_cast<std::int32_t>(answer.values[i].IntegerValue())
               : 0;
  };
  const auto text = [&](std::size_t i) {
    return i < answer.values.size() && answer.values[i].Type() == qvcom::VT_BSTR
               ? std::u16string(answer.values[i].StringValue().View())
               : std::u16string();
  };
  switch (answer.kind) {
    case qvlServerAnswer::Kind::kEvent:
      if (answer.name == u"OnProgress" || answer.name == u"OnCompleted") {
        step_ = integer(0);
        total_ = integer(1);
      } else if (answer.name == u"OnError" && firstError_.empty()) {
        firstError_ = text(1);
      }
      break;
    case qvlServerAnswer::Kind::kOk:
      if (answer.name == u"Process") FinishRun(integer(0) == 0 ? std::u16string() : firstError_);
      break;
    case qvlServerAnswer::Kind::kError:
      if (answer.name == u"Process") {
        const std::u16string description = text(1);
        // The first reported error wins over the answer's own description, and a fixed text stands
        // in when both are empty, as an empty error would mean success.
        FinishRun(!firstError_.empty() ? firstError_ : !description.empty() ? description : u"The run failed");
      } else if (firstError_.empty()) {
        firstError_ = text(1);
      }
      break;
  }
}

// Files the current run's outcome, then sends the next run or, after a stop, ends the job with the
// rest of the queue unreported.
void cntProcessRunner::FinishRun(std::u16string error) {
  if (current_ < 0 || static_cast<std::size_t>(current_) >= queue_.size()) return;
  Run run = queue_[static_cast<std::size_t>(current_)];
  // What stands at the output path decides: a run whose NC file took its
  // name made it, whatever came after; one that failed once a stop was
  // asked was ended by the stop.
  if (outputWatch_ && outputWatch_->NcFileWritten()) error.clear();
  // An error during a stop counts as stopped and gets the stop's text, unless the text is that of
  // the kill. A run that wrote its NC file has no error by now and so is not marked as stopped.
  run.stopped = stopping_ && !error.empty();
  run.error = run.stopped && error != kKilledText ? std::u16string(kStoppedText) : std::move(error);
  if (!run.error.empty()) run.left = LeftText();
  outputWatch_.reset();
  finished_.push_back(std::move(run));
  if (stopping_) {
    EndJob();
    return;
  }
  SendRun();
}

std::u16string cntProcessRunner::LeftText() const {
  std::u16string left;
  const auto sentence = [&](std::u16string text) { left += (left.empty() ? u"" : u" ") + text + u"."; };
  for (const std::string& path : removedByKill_)
    sentence(u"Its unfinished file " + qvtext::Utf8ToUtf16(path) + u" was removed");
  if (!outputWatch_) return left;
  if (const std::u16string marked = outputWatch_->MarkedFile(); !marked.empty())
    sentence(u"The NC file written so far is " + marked);
  if (const std::u16string kept = outputWatch_->EarlierKeptText(); !kept.empty()) sentence(kept);
  return left;
}

// Leaves finished_ alone, so the last results wait for the next Poll. The claims start afresh, so
// the next job may use the same outputs again.
void cntProcessRunner::EndJob() {
  jobActive_ = false;
  stopping_ = false;
  current_ = -1;
  queue_.clear();
  claims_ = qvlOutputClaims();
  WatchEscape(false);
  // The end of its input ends the server.
  if (in_ >= 0) ::close(in_);
  in_ = -1;
  ChildEnded(false);
  RemoveEditedCopy();
}

// With wait it polls every 20 ms until the child is reaped, killing it once kStopGrace is over.
// Without, a child still going is left to GLib to reap. Both ways end with the watch removed and
// the read end closed.
bool cntProcessRunner::ChildEnded(bool wait) {
  if (pid_ <= 0) return true;
  const auto until = std::chrono::steady_clock::now() + kStopGrace;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno == ECHILD)) break;
    if (!wait) {
      // Reaped once it has ended, without holding the window.
      g_child_watch_add(
          pid_, [](GPid, gint, gpointer) {}, nullptr);
      ending_ = pid_;
      pid_ = -1;
      break;
    }
    // KillChild reaps the child itself; the next waitpid then fails with ECHILD, which ends the
    // loop.
    if (std::chrono::steady_clock::now() > until) KillChild();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
  if (watch_) g_source_remove(watch_);
  watch_ = 0;
  if (out_ >= 0) ::close(out_);
  out_ = -1;
  return true;
}

// Order matters: stop the child, list its open files, then kill it, since /proc shows no
// descriptors of a dead process. Gives the paths removed.
std::vector<std::string> cntProcessRunner::KillChild() {
  std::vector<std::string> removed;
  if (pid_ <= 0) return removed;
  // Held still while its open files are read, so that it makes no other.
  ::kill(pid_, SIGSTOP);
  int status = 0;
  // WUNTRACED makes waitpid return for a stopped child too. If it had ended instead, it has been
  // reaped here and must not be waited for again.
  const bool ended = ::waitpid(pid_, &status, WUNTRACED) != pid_ || !WIFSTOPPED(status);
  std::vector<UnfinishedFile> open = ended ? std::vector<UnfinishedFile>() : OpenTemporariesOf(pid_);
  ::kill(pid_, SIGKILL);
  if (!ended) ::waitpid(pid_, &status, 0);
  // A file may be in both lists; after the first removal its name is gone, so it is reported once.
  open.insert(open.end(), writing_.begin(), writing_.end());
  return RemoveUnfinished(open);
}

// Called before each read from the event loop and Poll: once the child has died, /proc no longer
// tells which files it had open, and writing_ is what EndChildInRun goes by.
void cntProcessRunner::NoteUnfinishedFiles() {
  if (!jobActive_ || current_ < 0 || pid_ <= 0) return;
  for (UnfinishedFile& file : OpenTemporariesOf(pid_))
    if (std::none_of(writing_.begin(), writing_.end(), [&](const UnfinishedFile& seen) {
          return seen.device == file.device && seen.inode == file.inode;
        }))
      writing_.push_back(std::move(file));
}

std::vector<std::string> cntProcessRunner::EndChildInRun() {
  if (pid_ <= 0) return {};
  // Its output has closed: it has ended, or is ending.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno == ECHILD)) break;
    if (std::chrono::steady_clock::now() > until) return KillChild();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return RemoveUnfinished(writing_);
}

bool cntProcessRunner::AnyJobGoing() {
  return std::any_of(Runners().begin(), Runners().end(), [](const cntProcessRunner* r) { return r->jobActive_; });
}

gboolean cntProcessRunner::OnReadable(gint, GIOCondition, gpointer self) {
  auto* runner = static_cast<cntProcessRunner*>(self);
  runner->NoteUnfinishedFiles();
  runner->ReadAnswers();
  // ReadAnswers may have ended the job and removed this source; watch_ is 0 then.
  return runner->watch_ != 0 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void cntProcessRunner::RemoveEditedCopy() {
  if (editedCopyFolder_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(editedCopyFolder_, ec);
  editedCopyFolder_.clear();
}

// Also drives the job: its read is what notices that a stop's grace has run out when the child is
// silent.
std::u16string cntProcessRunner::Poll() {
  NoteUnfinishedFiles();
  ReadAnswers();
  std::string json = "{\"running\":" + std::string(jobActive_ ? "1" : "0") +
                     ",\"stopping\":" + std::string(stopping_ ? "1" : "0") + ",\"input\":" +
                     JsonText(jobActive_ && current_ >= 0 && static_cast<std::size_t>(current_) < queue_.size()
                                  ? queue_[static_cast<std::size_t>(current_)].input
                                  : std::u16string()) +
                     ",\"step\":" + std::to_string(step_) + ",\"total\":" + std::to_string(total_) +
                     ",\"read\":" + std::to_string(ReadPercent()) + ",\"done\":[";
  for (std::size_t i = 0; i < finished_.size(); ++i) {
    const Run& run = finished_[i];
    json += std::string(i ? "," : "") + "{\"input\":" + JsonText(run.input) + ",\"output\":" + JsonText(run.output) +
            ",\"error\":" + JsonText(run.error) + ",\"stopped\":" + (run.stopped ? "1" : "0") +
            ",\"left\":" + JsonText(run.left) + "}";
  }
  finished_.clear();
  return qvtext::Utf8ToUtf16(json + "]}");
}

// Unknown is -1. With 500 bytes read before the run, 1500 now and an input of 2000, the answer is
// 1000 * 100 / 2000 = 50.
int cntProcessRunner::ReadPercent() const {
  if (!jobActive_ || pid_ <= 0 || inputSize_ == 0) return -1;
  const std::uint64_t now = BytesReadBy(pid_);
  if (now < readBefore_) return -1;
  // The option file and the interface scripts are read too: a small input
  // shows as read at once.
  return static_cast<int>(std::min<std::uint64_t>(100, (now - readBefore_) * 100 / inputSize_));
}

void cntProcessRunner::Stop() {
  // A second call changes nothing, so the grace counts from the first.
  if (!jobActive_ || stopping_) return;
  stopping_ = true;
  stopAsked_ = std::chrono::steady_clock::now();
  // The 2000 ms sent along lie within the 3 second grace, so the child can answer before it is
  // killed. If the request cannot be written, the run is filed at once.
  if (in_ < 0 || !WriteAll(in_, "call Terminate " + std::to_string(kTerminateWaitMs) + "\n")) {
    FinishRun(std::u16string(kStoppedText));
    if (jobActive_) EndJob();
  }
}

void cntProcessRunner::StopAll() {
  const std::vector<cntProcessRunner*> runners = Runners();
  // Asks them all before waiting for one, so their graces run side by side.
  for (cntProcessRunner* runner : runners) runner->Stop();
  for (cntProcessRunner* runner : runners) {
    while (runner->jobActive_) {
      runner->ReadAnswers();
      if (runner->jobActive_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    runner->ChildEnded(true);
    // The program ends next: the server is waited for, not left behind.
    const auto until = std::chrono::steady_clock::now() + kStopGrace;
    // This is a child that EndJob left still running. ECHILD means that it has been reaped
    // already.
    while (runner->ending_ > 0) {
      int status = 0;
      const pid_t done = ::waitpid(runner->ending_, &status, WNOHANG);
      if (done == runner->ending_ || (done < 0 && errno == ECHILD)) break;
      if (std::chrono::steady_clock::now() > until) ::kill(runner->ending_, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    runner->ending_ = -1;
  }
}

void cntProcessRunner::WatchEscape(bool on) {
  if (on && !keyHandler_ && window_)
    keyHandler_ = g_signal_connect(window_, "key-press-event", G_CALLBACK(&OnKey), this);
  if (!on && keyHandler_) {
    if (window_) g_signal_handler_disconnect(window_, keyHandler_);
    keyHandler_ = 0;
  }
}

gboolean cntProcessRunner::OnKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* runner = static_cast<cntProcessRunner*>(self);
  // FALSE lets the key go on to the page. While a stop is under way Escape is still taken, though
  // Stop does nothing more.
  if (event->keyval != GDK_KEY_Escape || !runner->jobActive_) return FALSE;
  runner->Stop();
  return TRUE;
}
