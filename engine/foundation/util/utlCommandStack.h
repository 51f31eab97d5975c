#pragma once
// A first-in, first-out store of commands, filled first and replayed later
// through three callbacks. The engine stores the commands of a program or
// toolpath start until the command that opens the run of moves has ended,
// because the start needs the values of the commands that follow it.
#include <deque>
#include <utility>

#include "engine/foundation/util/utlBstring.h"

// A command's parameters, name and value, in the order they were added.
using utlCommandParams = std::deque<std::pair<utlBstring, utlBstring>>;

struct utlStoredCommand {
  utlBstring name;
  utlCommandParams params;
};

class utlCommandStack : public std::deque<utlStoredCommand> {
 public:
  utlCommandStack() = default;
  virtual ~utlCommandStack() = default;

  // Appends a command with no parameters and returns its parameter list.
  utlCommandParams& PushCommand(const utlBstring& name);
  // Appends a parameter to the last command; with no command stored there is
  // nothing to add it to and it is dropped.
  void AddParam(const utlBstring& name, const utlBstring& value);
  // Runs the callbacks for every stored command in order, including commands
  // a callback pushes meanwhile, then empties the stack.
  void Replay();
  void Clear() { clear(); }

 protected:
  // Non-zero asks for the command's parameters and its end callback.
  virtual int OnReplayCommand(const utlBstring& name, const utlCommandParams& params) { return 1; }
  virtual void OnReplayParam(const utlBstring& name, const utlBstring& value) {}
  virtual void OnReplayCommandEnd(const utlBstring& name) {}
};
