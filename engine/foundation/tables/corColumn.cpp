/*
 * Turns a column's raw values into aligned table text by passing each one through the column's
 * register and word format. SetCells comes first: it stores the cells and fixes the total and the
 * width that all later alignment uses. The register is borrowed for each conversion and gets its
 * own state back afterwards, so building a table doesn't disturb the run.
 */
#include "engine/foundation/tables/corColumn.h"

#include <algorithm>

#include "compat/text/numbers.h"
#include "engine/foundation/tables/corRegisterOutputState.h"

namespace {

// Label registers (kind 4) show their label in a cell, not its output text.
constexpr int kLabelKind = 4;

void TrimBlanks(utlBstring& text) {
  const std::size_t first = text.find_first_not_of(u' ');
  if (first == utlBstring::npos) {
    text.clear();
    return;
  }
  text.erase(text.find_last_not_of(u' ') + 1);
  text.erase(0, first);
}

int Length(const utlBstring& text) { return static_cast<int>(text.size()); }

}  // namespace

corColumn::corColumn(utlSafePointer<corRegBase> reg, utlSafePointer<corWordFormat> format, const utlBstring& name,
                     const utlBstring& caption, const utlBstring& alignment, const utlBstring& prefix,
                     const utlBstring& postfix, int outputTotal, const utlBstring& totalString)
    : name_(name),
      caption_(caption),
      prefix_(prefix),
      postfix_(postfix),
      alignment_(alignment),
      totalString_(totalString),
      outputTotal_(outputTotal),
      register_(reg),
      format_(format) {}

// The order matters: formatting needs decimals_, and the width must cover the finished total text.
void corColumn::SetCells(std::vector<corCell> cells, utlSafePointer<corSharedData> shared) {
  shared_ = shared;
  decimals_ = format_->GetDecPlaces();
  cells_ = std::move(cells);
  ComputeTotal();
  ComputeWidth();
}

utlBstring corColumn::FormatValue(const qvcom::Variant& value, bool label) {
  // Puts the register's state back when it goes out of scope, on either return and also when the
  // conversion throws.
  const corRegisterOutputState saved(*register_);
  register_->SetFromVariant(value, decimals_);
  if (label && register_->GetKind() == kLabelKind) return register_->GetText();
  return format_->FormatRegister(register_, 0);
}

double corColumn::PrintedNumber(const qvcom::Variant& value) {
  double number = 0.0;
  {
    const corRegisterOutputState saved(*register_);
    register_->SetFromVariant(value, decimals_);
    switch (register_->GetValueType()) {
      case qvcom::VT_R8: number = register_->GetReal(0); break;
      case qvcom::VT_I4: number = register_->GetLong(); break;
      default:
        // A text prints as it is: the number is the one it begins with.
        return qvtext::ParseDoublePrefix(std::u16string_view(format_->FormatRegister(register_, 0)));
    }
  }
  // The format scales the number and rounds it to its decimal places.
  const double scale = format_->GetScale();
  // Avoids dividing by zero below.
  if (scale == 0.0) return 0.0;
  // Dividing by the scale returns to register units, because the total is scaled again when
  // formatted. With scale 2 and one decimal, 1.26 becomes 2.52, rounds to 2.5 and gives 1.25.
  return corRegBase::Round(scale * number, format_->GetDecPlaces()) / scale;
}

void corColumn::ComputeTotal() {
  totalText_.clear();
  if (outputTotal_ != 0) {
    // The values as they are printed add up to the printed total.
    double sum = 0.0;
    // With scale 1 and one decimal, two values of 1.04 print as 1.0 and total 2.0, not 2.1.
    for (const corCell& cell : cells_)
      for (const qvcom::Variant& value : cell) sum += PrintedNumber(value);
    utlBstring text = FormatValue(qvcom::Variant(sum), false);
    TrimBlanks(text);
    totalText_ = prefix_ + text + postfix_;
  }
  // Added even when no total is computed, so the text can stand alone in the total line.
  totalText_.insert(0, totalString_);
}

void corColumn::ComputeWidth() {
  // In width mode 2 the format's width is a minimum; longer values still widen the column.
  int width = format_->GetWidthMode() == 2 ? format_->GetWidth() : 0;
  for (const corCell& cell : cells_)
    for (const qvcom::Variant& value : cell) width = std::max(width, Length(FormatValue(value, false)));
  width += Length(prefix_) + Length(postfix_);
  width_ = std::max({width, Length(caption_), Length(totalText_)});
}

int corColumn::ValueCount(int row) const {
  if (row < 0 || row >= static_cast<int>(cells_.size())) return 0;
  return static_cast<int>(cells_[static_cast<std::size_t>(row)].size());
}

utlBstring corColumn::CellText(int row, int line) {
  utlBstring text;
  if (line >= 0 && line < ValueCount(row)) {
    text = FormatValue(cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(line)], true);
    TrimBlanks(text);
    text = prefix_ + text + postfix_;
  }
  // A missing line is still empty here, without prefix or postfix, and becomes blanks only.
  Align(text);
  return text;
}

void corColumn::Align(utlBstring& text) const {
  const int pad = width_ - Length(text);
  // Text as wide as the column or wider stays whole; nothing is cut.
  if (pad <= 0) return;
  if (alignment_ == u"left") {
    text.append(static_cast<std::size_t>(pad), u' ');
  } else if (alignment_ == u"center") {
    // Blanks go alternately in front and behind, the first in front.
    text.insert(0, static_cast<std::size_t>((pad + 1) / 2), u' ');
    // A pad of 3 puts 2 blanks in front and 1 behind.
    text.append(static_cast<std::size_t>(pad / 2), u' ');
  } else {
    // Every alignment word other than "left" and "center" ends up here, right-aligned.
    text.insert(0, static_cast<std::size_t>(pad), u' ');
  }
}

const utlBstring& corColumn::AlignedCaption() {
  // Repeating the call changes nothing while the width stays the same, as no padding is then due.
  Align(caption_);
  return caption_;
}

const utlBstring& corColumn::AlignedTotal() {
  Align(totalText_);
  return totalText_;
}
