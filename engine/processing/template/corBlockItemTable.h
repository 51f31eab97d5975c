#pragma once
// An output table: the whole table, or the captions and the row of the
// current toolpath.
#include <cstdint>

#include "engine/foundation/tables/corTableBase.h"
#include "engine/processing/template/corBlockItemBase.h"

class corBlockItemTable : public corBlockItemBase {
 public:
  corBlockItemTable(utlSafePointer<corInfoOutput> output, utlSafePointer<corSharedData> shared,
                    utlSafePointer<corTableBase> table, std::int32_t tableItemType, std::int32_t outputBlockNumber)
      : corBlockItemBase(output, shared),
        Table(table),
        TableItemType(tableItemType),
        OutputBlockNumber(outputBlockNumber) {}

  int GetKind() override { return kTable; }
  int IsTrigger() override { return 1; }
  int EvaluateLinks(int&) override { return State = kWritten; }
  utlBstring& GetOutput() override;

  const utlSafePointer<corTableBase>& GetTable() const { return Table; }
  std::int32_t GetTableItemType() const { return TableItemType; }
  std::int32_t GetOutputBlockNumber() const { return OutputBlockNumber; }

 protected:
  utlSafePointer<corTableBase> Table;
  std::int32_t TableItemType = 0;  // 0 the whole table, other: the current toolpath's row
  std::int32_t OutputBlockNumber = 0;
};
