/*
 * Builds the text of an output table in two stages. EvaluateRows collects the cells of every
 * column from the chosen row list and derives the width, the line count and the widest block
 * number; GetText then joins captions, rows, separators and totals from these results. A derived
 * class picks the row list and supplies the text of a single row. Columns must be added before the
 * evaluation, and the evaluation must come before the text. Reading the text is not free of
 * effects: with block numbers on, each line written moves the N register on.
 */
#include "engine/foundation/tables/corTableBase.h"

#include <algorithm>

#include "engine/foundation/registers/corRegFrameNum.h"
#include "engine/foundation/tables/corTableRows.h"

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";
// The block-number register.
const utlBstring kBlockNumberId = u"N";

int Length(const utlBstring& text) { return static_cast<int>(text.size()); }

}  // namespace

corTableBase::corTableBase(const corTableDefinition& definition, utlSafePointer<corRegisterLookup> registers,
                           utlSafePointer<corWordFormatMap> formats)
    : definition_(definition), registers_(registers), formats_(formats) {}

utlSmartPtr<corColumn> corTableBase::AddColumn(const utlBstring& registerId, const utlBstring& name,
                                               const utlBstring& caption, const utlBstring& alignment,
                                               const utlBstring& prefix, const utlBstring& postfix, int outputTotal,
                                               const utlBstring& totalString) {
  const utlSafePointer<corRegBase> reg = registers_->GetRegister(registerId);
  corWordFormat& format = formats_->GetFormat(reg->GetFormatIndex());
  return columns_.emplace_back(
      new corColumn(reg, &format, name, caption, alignment, prefix, postfix, outputTotal, totalString));
}

// Columns receive their total strings when they are added, so the first column has to be given the
// new one here. The width is not updated; that takes another EvaluateRows.
void corTableBase::CopyLayout(const corTableBase& source) {
  definition_.layout = source.definition_.layout;
  if (!columns_.empty()) columns_.front()->SetTotalString(definition_.layout.totalString);
}

// --- Evaluation

void corTableBase::EvaluateRows(utlSafePointer<corSharedData> shared) {
  rowCount_ = lineCount_ = width_ = 0;
  blockNumberWidthText_.clear();
  shared_ = shared;
  // Cleared first, so that a class whose SelectRowSource sets no list gets zero rows instead of
  // those of the last evaluation.
  rowList_ = nullptr;
  SelectRowSource();
  const corTableRowOperations* rows = corTableRows();
  // Without a list or without row operations the count is 0, and the loop below then never uses
  // the rows pointer.
  rowCount_ = rowList_ && rows ? rows->count(*rowList_) : 0;
  // The row count stays set for a table without columns, while width and line count stay 0.
  if (columns_.empty()) return;

  for (const auto& column : columns_) {
    std::vector<corCell> cells(static_cast<std::size_t>(rowCount_));
    for (int row = 0; row < rowCount_; ++row)
      rows->collectValues(*rowList_, row, column->GetRegister()->GetId(), cells[static_cast<std::size_t>(row)]);
    column->SetCells(std::move(cells), shared);
    width_ += column->GetWidth();
    if (column->GetOutputTotal() != 0) anyTotal_ = 1;
  }
  const corTableLayout& layout = definition_.layout;
  // Columns of 4 and 6 characters, a separator of 1 and comment texts of 1 each give 4 + 6 + 1 + 1
  // + 1 = 13. The heading and the block number are not part of the width.
  width_ += (static_cast<int>(columns_.size()) - 1) * Length(layout.verticalSeparator) + Length(layout.commentStart) +
            Length(layout.commentEnd);
  PrepareBlockNumbers();
}

// A row whose cells hold no values has zero lines and is not written at all.
int corTableBase::RowLineCount(int row) const {
  int lines = 0;
  for (const auto& column : columns_) lines = std::max(lines, column->ValueCount(row));
  return lines;
}

// Must agree with what GetText(-1) writes. With separators there are 4 fixed lines, the captions
// and three separators; a heading, a total with its separator and five rows make 4 + 1 + 2 + 5 =
// 12.
int corTableBase::CountLines() const {
  const bool separators = !definition_.layout.horizontalSeparator.empty();
  int lines = separators ? 4 : 1;
  if (definition_.layout.outputHeading != 0) ++lines;
  if (anyTotal_ != 0) lines += separators ? 2 : 1;
  for (int row = 0; row < rowCount_; ++row) lines += RowLineCount(row);
  return lines;
}

// --- Block numbers

void corTableBase::PrepareBlockNumbers() {
  lineCount_ = CountLines();
  const utlSafePointer<corRegBase> n = registers_->GetRegister(kBlockNumberId);
  corWordFormat& format = formats_->GetFormat(n->GetFormatIndex());
  // Read where N stands without moving it on.
  auto* frame = dynamic_cast<corRegFrameNum*>(n.get());
  // If N is not a frame number register, start and step are both 0 and each text tried is that of
  // zero.
  const double current = frame ? *frame->GetRawRealRef(0) : 0.0;
  const double step = frame ? frame->GetStep() : 0.0;
  // Only the widest text counts: a number that does not fit fails when it
  // is written, not here.
  int status = 0;
  utlBstring best = format.FormatNumber(0.0, status, 1);
  utlBstring text;
  for (int k = 1; k < lineCount_; ++k) {
    format.FormatNumber(current + k * step, status, 1, text);
    // Only a longer text replaces the best one, so the first of the longest stays: from 100 in
    // steps of 5, that is 105.
    if (text.size() > best.size()) best.swap(text);
  }
  blockNumberWidthText_ = n->GetPrefix() + best + n->GetPostfix();
}

// Both early exits come before FormatRegister, the call that moves the number on, so a table
// without block numbers leaves N where it was.
utlBstring corTableBase::BlockNumberPrefix() {
  if (blockNumbers_ == 0) return {};
  const utlSafePointer<corRegBase> n = registers_->GetRegister(kBlockNumberId);
  if (n->GetOutputEnabled() == 0) return {};
  utlBstring prefix = n->GetPrefix() + formats_->GetFormat(n->GetFormatIndex()).FormatRegister(n, 0) + n->GetPostfix();
  // Pads behind the number and never cuts, so a text longer than the expected width stays whole.
  if (prefix.size() < blockNumberWidthText_.size()) prefix.resize(blockNumberWidthText_.size(), u' ');
  return prefix;
}

// --- Text

utlBstring corTableBase::SeparatorLine() const {
  const corTableLayout& layout = definition_.layout;
  // This exit also keeps the loop below finite, since adding an empty text would never lengthen
  // the line.
  if (layout.horizontalSeparator.empty()) return {};
  utlBstring line = layout.commentStart;
  while (Length(line) < width_ - Length(layout.commentEnd)) line += layout.horizontalSeparator;
  line += layout.commentEnd;
  // A run that overshoots loses its first characters, so the line is exactly the width.
  const int surplus = Length(line) - width_;
  // For width 11, "(" and five times "-=" make 11 characters and ")" makes 12. The surplus of 1 is
  // taken right behind the comment start, which leaves "(=-=-=-=-=)".
  if (surplus > 0) {
    const std::size_t start = layout.commentStart.size();
    line.erase(start, std::min(static_cast<std::size_t>(surplus), line.size() - start));
  }
  line += kLineBreak;
  return line;
}

void corTableBase::AppendSeparator(utlBstring& text) {
  // Built before the block number is fetched, so that a table without separators does not use up
  // numbers for lines it does not write.
  const utlBstring separator = SeparatorLine();
  if (separator.empty()) return;
  text += BlockNumberPrefix();
  text += separator;
}

// Frames one line of captions, values or totals and takes one block number for it. The texts
// returned by cellText must have the width of their column, or the line no longer matches the
// separators.
template <class CellText>
void corTableBase::AppendCells(utlBstring& text, CellText cellText) {
  const corTableLayout& layout = definition_.layout;
  text += BlockNumberPrefix();
  text += layout.commentStart;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (i) text += layout.verticalSeparator;
    text += cellText(*columns_[i]);
  }
  text += layout.commentEnd;
  text += kLineBreak;
}

void corTableBase::AppendRowLine(utlBstring& text, int row, int line) {
  AppendCells(text, [&](corColumn& column) { return column.CellText(row, line); });
}

utlBstring corTableBase::GetText(int row) {
  if (columns_.empty()) return {};
  const corTableLayout& layout = definition_.layout;
  // The text opens with a line break and every line adds one behind itself; the last one is
  // removed at the end.
  utlBstring text(kLineBreak);
  if (row == -1 && (layout.outputHeading != 0)) {
    text += BlockNumberPrefix();
    text += layout.commentStart + definition_.heading + layout.commentEnd;
    text += kLineBreak;
  }
  AppendSeparator(text);
  AppendCells(text, [](corColumn& column) { return column.AlignedCaption(); });
  AppendSeparator(text);
  if (row == -1) {
    for (int r = 0; r < rowCount_; ++r)
      for (int line = 0; line < RowLineCount(r); ++line) AppendRowLine(text, r, line);
    AppendSeparator(text);
    if (anyTotal_ != 0) {
      AppendCells(text, [](corColumn& column) { return column.AlignedTotal(); });
      AppendSeparator(text);
    }
  } else {
    // The derived class also supplies any closing separator. What it returns must be empty or end
    // with a line break, because the last two characters are cut off below.
    text += GetRowText(row);
  }
  text.erase(text.size() - kLineBreak.size());
  return text;
}
