#pragma once
// The program start (PS): sets the multi-axis transformer up for the run and
// asks it about the machine, takes over the model workplane and the
// tolerances, points the tool of a 3-axis program along Z, looks up the
// first tool and the user's name, and marks the start as pending for the
// first toolpath.
#include "engine/processing/template/corBlockBase.h"

class corBlockProgramStart : public corBlockBase {
 public:
  using corBlockBase::corBlockBase;

  void OnCommand() override;
  // UC := the settings' custom user name when "IsCustomUserName" reads
  // "True", else the name of the process's user (empty when unknown).
  void SetUserName();

 private:
  void InitializeTransformer();
  void InitModelWorkplane();
  void SetTolerances();
  // A real register's value with its own decimal places.
  void Assign(const char16_t* id, double value);
};
