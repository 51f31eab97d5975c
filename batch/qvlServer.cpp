#include "batch/qvlServer.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <optional>

#include "batch/qvlHardStop.h"
#include "batch/qvlRequestLineReader.h"
#include "compat/file/replace_gate.h"
#include "compat/object/errorinfo.h"
#include "compat/text/unicode.h"

namespace {

using qvcom::HRESULT;
using qvcom::Variant;
using Args = std::span<Variant>;

static_assert(kRequestLineBound == std::size_t{1} << 20, "the reply names the bound");
constexpr std::u16string_view kRequestTooLong = u"The request line is longer than 1 MiB: it has been skipped";

std::uint16_t FlagsOf(qvlServerRequest::Verb verb) {
  switch (verb) {
    case qvlServerRequest::Verb::kGet: return qvcom::DISPATCH_PROPERTYGET;
    case qvlServerRequest::Verb::kPut: return qvcom::DISPATCH_PROPERTYPUT;
    default: return qvcom::DISPATCH_METHOD;
  }
}

// A member answers only the verbs its kind allows: a property is never
// called, a method never read.
bool Answers(qvcom::IDispatch* object, std::u16string_view member, std::uint16_t flags) {
  const qvcom::TypeInfo* info = nullptr;
  if (qvcom::Failed(object->GetTypeInfo(&info)) || !info) return false;
  qvcom::DISPID id = 0;
  if (qvcom::Failed(object->GetIDOfName(member, &id))) return false;
  for (const qvcom::MemberInfo& candidate : info->members)
    if (candidate.id == id) return (candidate.kinds & flags) != 0;
  return false;
}

// Whether `request` calls the method `id`.
bool Calls(qvcom::IDispatch* object, const qvlServerRequest& request, qvcom::DISPID id) {
  qvcom::DISPID found = qvcom::DISPID_UNKNOWN;
  return request.verb == qvlServerRequest::Verb::kCall &&
         qvcom::Succeeded(object->GetIDOfName(request.member, &found)) && found == id;
}

// Writes `text` whole to `fd`.
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written <= 0) return;  // the client has gone; the end of input follows
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

// Receives the object's events and writes each as an event line.
class qvlServer::EventSink final : public qvcom::DispatchObject<EventSink, qvcom::IDispatch> {
 public:
  explicit EventSink(qvlServer& server) : server_(server) {}

  static const qvcom::DispatchTable<EventSink>& DispatchMembers() {
    static const qvcom::DispatchTable<EventSink> table = [] {
      qvcom::DispatchTable<EventSink> t;
      t.Method(u"OnProgress", qvlQuorvelProcessor::kFireProgress, Writer("OnProgress"));
      t.Method(u"OnCompleted", qvlQuorvelProcessor::kFireCompleted, Writer("OnCompleted"));
      t.Method(u"OnError", qvlQuorvelProcessor::kFireError, Writer("OnError"));
      return t;
    }();
    return table;
  }

 private:
  static qvcom::DispatchTable<EventSink>::Handler Writer(const char* name) {
    return [name](EventSink& self, Args args, Variant*) {
      self.server_.Write(FormatEventLine(name, std::vector<Variant>(args.begin(), args.end())));
      return qvcom::S_OK;
    };
  }

  qvlServer& server_;
};

qvlServer::qvlServer(LineWriter writer, std::string programPath)
    : writer_(std::move(writer)), object_(qvcom::MakeObject<qvlQuorvelProcessor>(std::move(programPath))) {
  sink_ = qvcom::MakeObject<EventSink>(*this);
  qvcom::ConnectSink(static_cast<IQuorvelProcessor*>(object_.Get()), qvlQuorvelProcessor::kEventsIid, sink_.Get(),
                     &cookie_);
  executor_ = std::thread([this] { ExecuteInTurn(); });
}

void qvlServer::ExecuteInTurn() {
  std::unique_lock lock(queueMutex_);
  for (;;) {
    queueChanged_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    if (queue_.empty()) return;
    Pending next = std::move(queue_.front());
    queue_.pop_front();
    executing_ = true;
    lock.unlock();
    if (!next.reply.empty()) {
      Write(next.reply);
    } else if (next.isProcess) {
      finishedBeforeRun_ = qvfile::replace_gate::Finished();
      ++processesStarted_;
      processRunning_ = true;
      Execute(next.request);
      processRunning_ = false;
      --processesPending_;
    } else {
      Execute(next.request);
    }
    lock.lock();
    executing_ = false;
    queueChanged_.notify_all();
  }
}

qvlServer::~qvlServer() {
  WaitForProcess();
  {
    std::lock_guard lock(queueMutex_);
    closing_ = true;
  }
  queueChanged_.notify_all();
  if (executor_.joinable()) executor_.join();
  qvcom::DisconnectSink(static_cast<IQuorvelProcessor*>(object_.Get()), qvlQuorvelProcessor::kEventsIid, cookie_);
  object_.Reset();
}

void qvlServer::Serve(std::istream& in) {
  input_ = &in;
  std::string line;
  for (qvlLineRead read; (read = ReadRequestLine(in, line)) != qvlLineRead::kEnd;) {
    if (read == qvlLineRead::kTooLong) {
      Pending refused;
      refused.reply = FormatErrorReply({}, qvcom::E_INVALIDARG, kRequestTooLong);
      Enqueue(std::move(refused));
      continue;
    }
    HandleLine(line);
  }
  // The client has gone, or has said all it will: a run still going is
  // stopped as Terminate stops it.
  StopRun(false);
  WaitForRunEnd();
}

bool qvlServer::RunGoing() { return processesPending_ > 0 || !object_->WaitForRunEnd(std::chrono::milliseconds(0)); }

void qvlServer::StopRun(bool terminateAsked) {
  // Each run the stop reaches has its own grace: one that waited behind
  // the run stopped first has not been asked before it starts.
  const auto restartGrace = [this] {
    stopAskedAt_ = std::chrono::steady_clock::now();
    stopAskedOfRun_ = processesStarted_;
  };
  if (!stopAskedAt_ || stopAskedOfRun_ != processesStarted_) restartGrace();
  // A stop asked while the run is starting is cleared by its start, so it
  // is asked again until the run has ended.
  while (RunGoing()) {
    if (stopAskedOfRun_ != processesStarted_) restartGrace();
    if (std::chrono::steady_clock::now() >= *stopAskedAt_ + qvlHardStop::kGrace) EndWithTheRun(terminateAsked);
    if (object_->WaitForRunEnd(std::chrono::milliseconds(0))) {
      // Not begun yet, or ended and its answer on the way.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    object_->Terminate(0);
    object_->WaitForRunEnd(std::chrono::milliseconds(50));
  }
}

void qvlServer::EndWithTheRun(bool terminateAsked) {
  static_assert(qvlHardStop::kGrace == std::chrono::seconds(2), "the text names the grace");
  // No file takes its name from here on: what the last words say holds.
  const bool written = qvfile::replace_gate::ClaimEnd() > finishedBeforeRun_;
  const std::u16string_view kWhy =
      written ? u"The run did not stop within 2 seconds, after its NC file was written: the server ends with it"
              : u"The run did not stop within 2 seconds: the server ends with it";
  const HRESULT aborted = qvcom::E_ABORT;
  const std::int32_t code = -static_cast<std::int32_t>(static_cast<std::uint32_t>(aborted) & 0x3FF);
  const qvlQuorvelProcessor::DueReports due = object_->TakeOverRunEnd();
  std::vector<std::string> lines;
  if (due.error) lines.push_back(FormatEventLine("OnError", {Variant(code), Variant(kWhy), Variant(due.stage)}));
  if (due.completion)
    lines.push_back(
        FormatEventLine("OnCompleted", {Variant(due.step), Variant(due.total), Variant(due.stage), Variant(code)}));
  if (processRunning_) lines.push_back(FormatErrorReply(u"Process", aborted, kWhy));
  // The calls waiting behind the run are never answered otherwise.
  {
    std::lock_guard lock(queueMutex_);
    for (const Pending& waiting : queue_)
      lines.push_back(waiting.reply.empty() ? FormatErrorReply(waiting.request.member, aborted, kWhy) : waiting.reply);
  }
  if (terminateAsked) lines.push_back(FormatErrorReply(u"Terminate", aborted, kWhy));
  // Requests the client sent meanwhile, still unread, are answered too.
  for (std::string& line : ReadWaitingLines()) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    qvlServerRequest request;
    std::string error;
    lines.push_back(ParseServerRequest(line, &request, &error)
                        ? FormatErrorReply(request.member, aborted, kWhy)
                        : FormatErrorReply({}, qvcom::E_INVALIDARG, qvtext::Utf8ToUtf16(error)));
  }
  // Not under the write lock: the thread that does not stop may hold it.
  for (const std::string& line : lines) writer_(line);
  qvlHardStop::EndNow({}, 1);
}

std::vector<std::string> qvlServer::ReadWaitingLines() {
  std::vector<std::string> lines;
  if (!input_) return lines;
  // What the client has sent already, and no more: the server is ending.
  if (input_ == &std::cin) ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
  constexpr std::size_t kMostLines = 10000;
  std::string line;
  for (char c; lines.size() < kMostLines && input_->get(c);) {
    if (c != '\n') {
      if (line.size() < kRequestLineBound) line.push_back(c);
      continue;
    }
    lines.push_back(std::move(line));
    line.clear();
  }
  return lines;  // a line without its end is still being written: not a request yet
}

void qvlServer::HandleLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.find_first_not_of(" \t") == std::string_view::npos) return;  // blank lines are no requests
  qvlServerRequest request;
  std::string error;
  Pending pending;
  if (!ParseServerRequest(line, &request, &error)) {
    pending.reply = FormatErrorReply({}, qvcom::E_INVALIDARG, qvtext::Utf8ToUtf16(error));
  } else if (Calls(object_.Get(), request, qvlQuorvelProcessor::kTerminateId)) {
    if (!RunGoing()) {
      // Nothing to stop: answered in turn by the executor, since what it
      // clears in the engine the request before it may be using.
      pending.request = std::move(request);
      Enqueue(std::move(pending));
      return;
    }
    // The grace counts from the request, whatever its own time-out.
    if (!stopAskedAt_ || stopAskedOfRun_ != processesStarted_) {
      stopAskedAt_ = std::chrono::steady_clock::now();
      stopAskedOfRun_ = processesStarted_;
    }
    const std::string reply = Answer(request);
    StopRun(true);
    // The answers of the stopped calls come before the stop's.
    WaitForProcess();
    Write(reply);
    return;
  } else {
    pending.isProcess = Calls(object_.Get(), request, qvlQuorvelProcessor::kProcessId);
    if (pending.isProcess) ++processesPending_;
    pending.request = std::move(request);
  }
  Enqueue(std::move(pending));
}

void qvlServer::Enqueue(Pending pending) {
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(pending));
  }
  queueChanged_.notify_all();
}

void qvlServer::WaitForProcess() {
  std::unique_lock lock(queueMutex_);
  queueChanged_.wait(lock, [this] { return queue_.empty() && !executing_; });
}

void qvlServer::WaitForRunEnd() {
  WaitForProcess();
  object_->WaitForRunEnd();
}

void qvlServer::Execute(const qvlServerRequest& request) { Write(Answer(request)); }

std::string qvlServer::Answer(const qvlServerRequest& request) {
  const std::uint16_t flags = FlagsOf(request.verb);
  IQuorvelProcessor* object = object_.Get();
  if (!Answers(object, request.member, flags))
    return FormatErrorReply(request.member, qvcom::DISP_E_MEMBERNOTFOUND, u"No such member for this request");
  std::vector<Variant> arguments = request.arguments;
  Variant result;
  qvcom::ClearErrorInfo();
  const HRESULT hr = qvcom::InvokeByName(object, request.member, flags, arguments, &result);
  if (qvcom::Succeeded(hr)) return FormatOkReply(request.member, result);
  const std::optional<qvcom::ErrorInfo> info = qvcom::TakeErrorInfo();
  return FormatErrorReply(request.member, hr, info ? info->description.View() : std::u16string_view());
}

void qvlServer::Write(std::string_view line) {
  std::lock_guard lock(writeMutex_);
  writer_(line);
}

int DivertStandardOutput() {
  std::cout.flush();
  const int protocol = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (protocol >= 0) ::dup2(STDERR_FILENO, STDOUT_FILENO);
  return protocol;
}

int RunServerMode(int protocol) {
  if (protocol < 0) return 1;
  // A client that goes away must end the server through its end of input,
  // not through a signal on the next reply.
  ::signal(SIGPIPE, SIG_IGN);
  {
    qvlServer server([protocol](std::string_view line) {
      std::string text(line);
      text.push_back('\n');
      WriteAll(protocol, text);
    });
    server.Serve(std::cin);
  }
  ::close(protocol);
  return 0;
}
