#include "batch/qvlOutputWatch.h"

#include "batch/qvlBatchPaths.h"
#include "batch/qvlConsoleTexts.h"
#include "compat/text/path_text.h"

qvlOutputWatch::qvlOutputWatch(std::u16string output, std::initializer_list<std::u16string_view> inputs)
    : output_(std::move(output)), before_(FileIdentityOf(output_)) {
  earlierMarked_ = FileIdentityOf(MarkedOutputPath(output_));
  for (const std::u16string_view input : inputs)
    if (!input.empty() && NameSameFile(output_, input)) return;
  earlierNcFile_ = before_ && before_->regularFile && !IsSymbolicLink(output_);
}

namespace {

// Another file than `before` stands there: a run puts its files in place
// only by renaming new ones over the name, so a file whose mode or flags
// alone changed (made read-only, immutable) is still the one before.
bool AnotherFile(const std::optional<qvlFileIdentity>& now, const std::optional<qvlFileIdentity>& before) {
  return now && (!before || !now->SameFileAs(*before));
}

// The same file, its content as it was: its status change time may differ.
bool KeptAsItWas(const std::optional<qvlFileIdentity>& now, const std::optional<qvlFileIdentity>& before) {
  return now && before && now->SameFileAs(*before) && now->size == before->size &&
         now->modifiedNs == before->modifiedNs;
}

}  // namespace

bool qvlOutputWatch::NcFileWritten() const {
  const std::optional<qvlFileIdentity> now = FileIdentityOf(output_);
  return AnotherFile(now, before_) && now->regularFile && !IsSymbolicLink(output_) && !IsMarkedAsFailed(output_);
}

std::u16string qvlOutputWatch::MarkedFile() const {
  const std::u16string marked = MarkedOutputPath(output_);
  if (AnotherFile(FileIdentityOf(marked), earlierMarked_) && marked != output_) return marked;
  if (AnotherFile(FileIdentityOf(output_), before_) && IsMarkedAsFailed(output_)) return output_;
  return {};
}

std::u16string qvlOutputWatch::EarlierKeptText() const {
  if (!earlierNcFile_ || !KeptAsItWas(FileIdentityOf(output_), before_) || IsSymbolicLink(output_)) return {};
  std::u16string text = kEarlierKeptFormat;
  const std::size_t slot = text.find(u"%s");
  const std::size_t separator = output_.find_last_of(u'/');
  text.replace(slot, 2,
               qvtext::PathForMessage(separator == std::u16string::npos ? output_ : output_.substr(separator + 1)));
  return text;
}
