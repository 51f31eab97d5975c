#pragma once
// An output table: one row per tool or toolpath of the preload scan, one
// column per register, written into the NC program as lines framed by the
// comment texts, optionally with separator lines, a heading, a totals line
// and a block number in front of every line. The text is exact to the
// character; see GetText.
//
// A table is evaluated again before each use: cells, widths, totals, line
// count and block-number width are recomputed from the preload lists.
#include <vector>

#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/registers/corRegisterLookup.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/tables/corColumn.h"
#include "engine/foundation/tables/corTableDefinition.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/foundation/util/utlSmartPtr.h"

class corPreloadInfoList;

class corTableBase {
 public:
  corTableBase(const corTableDefinition& definition, utlSafePointer<corRegisterLookup> registers,
               utlSafePointer<corWordFormatMap> formats);
  virtual ~corTableBase() = default;
  corTableBase(const corTableBase&) = delete;
  corTableBase& operator=(const corTableBase&) = delete;

  // Appends a column bound to the register of that id (created untyped when
  // missing) and to the register's current word format.
  utlSmartPtr<corColumn> AddColumn(const utlBstring& registerId, const utlBstring& name, const utlBstring& caption,
                                   const utlBstring& alignment, const utlBstring& prefix, const utlBstring& postfix,
                                   int outputTotal, const utlBstring& totalString);
  // Fills the cells from the preload list of the rows and computes widths,
  // totals, line count and block-number width. A value that its register
  // cannot take is reported by the register and raised.
  void EvaluateRows(utlSafePointer<corSharedData> shared);
  // Row -1: the whole table; any other row: the captions and that row.
  // The text begins with a line break and its last line has none; empty for
  // a table without columns. Every line written advances the block number
  // when block numbers are on.
  utlBstring GetText(int row);

  // Takes the layout settings of another table (configReference).
  void CopyLayout(const corTableBase& source);

  void SetBlockNumbers(int flag) { blockNumbers_ = flag; }
  int GetBlockNumbers() const { return blockNumbers_; }
  const corTableDefinition& GetDefinition() const { return definition_; }
  const std::vector<utlSmartPtr<corColumn>>& GetColumns() const { return columns_; }
  int GetAnyTotal() const { return anyTotal_; }
  int GetRowCount() const { return rowCount_; }
  int GetLineCount() const { return lineCount_; }
  int GetWidth() const { return width_; }
  const utlBstring& GetBlockNumberWidthText() const { return blockNumberWidthText_; }

 protected:
  // Chooses the preload list of the rows; the base has none.
  virtual void SelectRowSource() {}
  // The lines of one row for GetText; empty in the base.
  virtual utlBstring GetRowText(int row) { return {}; }

  // One line of cells: line `line` of row `row`.
  void AppendRowLine(utlBstring& text, int row, int line);
  // The separator line, behind a block number, unless there is none.
  void AppendSeparator(utlBstring& text);
  // The number of lines of a row: its largest number of values in a cell.
  int RowLineCount(int row) const;
  utlSafePointer<corSharedData> Shared() const { return shared_; }
  void SetRowList(utlSafePointer<corPreloadInfoList> list) { rowList_ = list; }

 private:
  template <class CellText>
  void AppendCells(utlBstring& text, CellText cellText);
  // The separator line with its line break; empty without a horizontal separator.
  utlBstring SeparatorLine() const;
  // The block number in front of a line; advances the number.
  utlBstring BlockNumberPrefix();
  int CountLines() const;
  void PrepareBlockNumbers();

  std::vector<utlSmartPtr<corColumn>> columns_;
  corTableDefinition definition_;
  int anyTotal_ = 0;  // only ever goes from 0 to 1
  int rowCount_ = 0;
  int lineCount_ = 0;
  int width_ = 0;
  int blockNumbers_ = 0;
  utlBstring blockNumberWidthText_;
  utlSafePointer<corPreloadInfoList> rowList_;
  utlSafePointer<corSharedData> shared_;
  utlSafePointer<corRegisterLookup> registers_;
  utlSafePointer<corWordFormatMap> formats_;
};
