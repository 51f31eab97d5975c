#pragma once
// apProgressBreak: a progress reporter whose stages can be forced to cover a
// fixed share of the total. The break functions are in sysport.h.
#include "platform/sysport.h"

class SYSPORT_API apProgressBreak {
 public:
  virtual ~apProgressBreak();
  virtual int report(int percentage, const char* text) = 0;

  int send_0_per(const char* text);
  void force_percentage(double share);
  // Gives the share; the forced share becomes -1.
  double unforce_percentage();
  void force_range(int steps);

 protected:
  apProgressBreak();
  void init();
  // Reports steps done as a percentage of steps for 100 per cent, held inside
  // the forced stage and below 100.
  int send_total();

  int counter_a_;
  int counter_b_;
  int steps_for_100_percent_;
  int steps_done_;  // advanced by the derived class
  int stage_marker_;
  double forced_share_;
  double forced_total_;
};
