#pragma once
// The graphical program's runs ("Quorvel.ProcessRunner", created by the
// pages): the batch program's server (qvlBatch -embedding) as a child
// process does every run, so that a run makes the checks qvlBatch makes,
// leaves what a qvlBatch run leaves, and never holds the window. A page
// queues its CLDATA files, starts the job and asks for its state while it
// goes on; Stop (or Escape in the window) ends it.
//
// Members, for the pages:
//   Claim(input, output)        an NC file the session already has from input: "" or the refusal
//   Add(input, output)          a run to make: "" or the refusal (an output another input has)
//   Start(optionFile, text, mode)  starts the queued runs: "" or why it cannot start. A
//                               non-empty text is the page's edited option file, which runs
//                               in place of the file; mode "normal" or "debug"
//   Poll()                      the state as JSON: running, stopping, input, step, total, read
//                               (how much of the input the run has read, in percent; -1 unknown), and
//                               the runs finished since the last Poll (input, output, error,
//                               stopped, left: what a run that failed or was stopped left at
//                               its output path, in qvlBatch's words)
//   Stop()                      stops the run going; the queued ones are not made
//   Running                     1 while a job goes on
// A job is stopped by Stop, Escape, or the end of the runner (its window
// closing); the pages keep from leaving while a job goes on.
#include <gtk/gtk.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/qvlOutputClaims.h"
#include "batch/qvlOutputWatch.h"
#include "compat/object/dispatch.h"

class cntProcessRunner final : public qvcom::DispatchObject<cntProcessRunner, qvcom::IDispatch> {
 public:
  // `batchProgram`: the qvlBatch to start. `window`: where Escape stops a
  // run (may be null).
  cntProcessRunner(std::filesystem::path batchProgram, GtkWidget* window);
  ~cntProcessRunner() override;

  static const qvcom::DispatchTable<cntProcessRunner>& DispatchMembers();

  std::u16string Claim(std::u16string_view input, std::u16string_view output);
  std::u16string Add(std::u16string_view input, std::u16string_view output);
  std::u16string Start(std::u16string_view optionFile, std::u16string_view optionText, std::u16string_view mode);
  std::u16string Poll();
  void Stop();
  bool Running() const { return jobActive_; }

  // Stops every job of the program and waits for its child to end (a
  // signal to the window, the window closing).
  static void StopAll();
  // True while a job of the program goes on.
  static bool AnyJobGoing();
  // How long a stopped run may take before its child is killed.
  static constexpr std::chrono::milliseconds kStopGrace{3000};

  // An unfinished NC file a child has open for writing, and the file it is.
  struct UnfinishedFile {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
  };

 private:
  struct Run {
    std::u16string input;
    std::u16string output;
    std::u16string error;
    bool stopped = false;
    std::u16string left;  // what a run that failed or was stopped left
  };

  void SendRun();
  void ReadAnswers();
  void OnLine(const std::string& line);
  void FinishRun(std::u16string error);
  // What the run that ends left, for the log: empty when it succeeded.
  std::u16string LeftText() const;
  void EndJob();
  // Ends the job with the queued runs from `first` on said not processed.
  void EndJobNotProcessed(std::size_t first);
  int ReadPercent() const;
  bool ChildEnded(bool wait);
  // Kills the child that did not end within the grace, and removes the
  // unfinished files it had open (it cannot): the paths removed.
  std::vector<std::string> KillChild();
  // Notes the unfinished files the child has open now: a child that ends
  // without removing them (killed from outside) leaves them behind.
  void NoteUnfinishedFiles();
  // The child whose output ended in the middle of a run: reaped (killed
  // when it has not ended within moments), and the unfinished files it was
  // seen writing removed: the paths removed.
  std::vector<std::string> EndChildInRun();
  void RemoveEditedCopy();
  void WatchEscape(bool on);
  static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnReadable(gint, GIOCondition, gpointer self);

  std::filesystem::path program_;
  GtkWidget* window_ = nullptr;
  gulong keyHandler_ = 0;
  qvlOutputClaims claims_;
  std::vector<Run> queue_;
  std::vector<Run> finished_;  // since the last Poll
  std::ptrdiff_t current_ = -1;
  std::u16string optionFile_;  // what the child reads
  std::u16string realOptionFile_;
  std::filesystem::path editedCopyFolder_;
  std::u16string mode_ = u"normal";
  std::u16string firstError_;
  std::optional<qvlOutputWatch> outputWatch_;  // the output of the run going
  std::vector<std::string> removedByKill_;
  std::vector<UnfinishedFile> writing_;  // seen open by the child in the run going
  std::uint64_t inputSize_ = 0;          // of the run going
  std::uint64_t readBefore_ = 0;         // what the child had read when it began
  std::int32_t step_ = 0;
  std::int32_t total_ = 0;
  bool jobActive_ = false;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point stopAsked_;
  pid_t pid_ = -1;
  pid_t ending_ = -1;  // a child whose input was closed, left to end by itself
  int in_ = -1;
  int out_ = -1;
  guint watch_ = 0;  // reads the answers as they come, whether the page asks or not
  std::string pending_;
};
