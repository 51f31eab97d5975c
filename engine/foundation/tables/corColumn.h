#pragma once
// One column of an output table: the values of one register, one cell per
// row (a cell may hold several values, one per line), formatted by the
// register's word format and aligned to the column's width, with an
// optional total.
#include <vector>

#include "compat/object/variant.h"
#include "engine/foundation/formats/corWordFormat.h"
#include "engine/foundation/registers/corRegBase.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"

// The values of one row of a column, in line order.
using corCell = std::vector<qvcom::Variant>;

class corColumn {
 public:
  corColumn(utlSafePointer<corRegBase> reg, utlSafePointer<corWordFormat> format, const utlBstring& name,
            const utlBstring& caption, const utlBstring& alignment, const utlBstring& prefix, const utlBstring& postfix,
            int outputTotal, const utlBstring& totalString);
  virtual ~corColumn() = default;

  // Takes the cells of an evaluation, then computes the total and the width.
  void SetCells(std::vector<corCell> cells, utlSafePointer<corSharedData> shared);
  // Line `line` of row `row`, aligned; blanks when the cell has no such line.
  utlBstring CellText(int row, int line);
  // Pads the text with blanks to the column width.
  void Align(utlBstring& text) const;
  // The caption and the total, aligned in place: they keep their padding.
  const utlBstring& AlignedCaption();
  const utlBstring& AlignedTotal();

  // The number of values of the row's cell; 0 outside the rows.
  int ValueCount(int row) const;
  int GetWidth() const { return width_; }
  int GetOutputTotal() const { return outputTotal_; }
  const utlBstring& GetName() const { return name_; }
  const utlSafePointer<corRegBase>& GetRegister() const { return register_; }
  const utlBstring& GetCaption() const { return caption_; }
  const utlBstring& GetTotalText() const { return totalText_; }
  const utlBstring& GetTotalString() const { return totalString_; }
  void SetTotalString(const utlBstring& text) { totalString_ = text; }

 private:
  // The register's formatted text for the value; a label register gives
  // its label instead when `label` is set. The register keeps its state.
  utlBstring FormatValue(const qvcom::Variant& value, bool label);
  // The number that the value prints as, in the register's units.
  double PrintedNumber(const qvcom::Variant& value);
  void ComputeTotal();
  void ComputeWidth();

  utlBstring name_;
  utlBstring caption_;
  utlBstring prefix_;
  utlBstring postfix_;
  utlBstring alignment_;
  utlBstring totalString_;
  int outputTotal_ = 0;
  int decimals_ = 0;
  std::vector<corCell> cells_;
  utlSafePointer<corRegBase> register_;
  utlSafePointer<corSharedData> shared_;
  utlSafePointer<corWordFormat> format_;
  utlBstring totalText_;
  int width_ = 0;
};
