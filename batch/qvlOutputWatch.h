#pragma once
// What a run left at its output path, told from what stood there when it
// began: whether its NC file took the output's name, the file processed
// with errors it left, and whether the earlier file there is kept. The
// console and the window say it in the same words.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "batch/qvlFileIdentity.h"

class qvlOutputWatch {
 public:
  // Looks at `output` and its ".err" name now, before the run. `inputs`:
  // the run's inputs; an output that is one of them (a refused run) has no
  // earlier file to tell of.
  qvlOutputWatch(std::u16string output, std::initializer_list<std::u16string_view> inputs);

  const std::u16string& Output() const { return output_; }
  // After the run: a new file, not marked as failed, stands at the output's
  // name.
  bool NcFileWritten() const;
  // The file processed with errors that the run left (its ".err" file, or
  // its file marked under the output's own name); empty for none.
  std::u16string MarkedFile() const;
  // "The earlier part.tap is unchanged" when a file stood at the output
  // path before the run and stands there as it was; else empty.
  std::u16string EarlierKeptText() const;

 private:
  std::u16string output_;
  std::optional<qvlFileIdentity> before_;  // what stood at the output path
  bool earlierNcFile_ = false;             // a regular file, not a link, not an input
  std::optional<qvlFileIdentity> earlierMarked_;
};
