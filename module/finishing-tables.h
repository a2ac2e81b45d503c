// Lookup tables of the finishing settings (private to finishing*.cpp): each
// row holds an option value and the bytes its attribute carries.
#ifndef TELV_MODULE_FINISHING_TABLES_H
#define TELV_MODULE_FINISHING_TABLES_H

#include <cstdint>
#include <span>

namespace telv::module::finishing {

// A finishing entry of attribute 2010: u8 kind, u8 parameter, u16 position.
struct Entry {
  uint8_t kind = 0;
  uint8_t parameter = 0;
  uint16_t position = 0;
};

struct EntryRow {
  const char *key;
  Entry entry;
};

// Folding rows keyed by the option value and its setting; a null setting
// matches any setting (or none).
struct FoldRow {
  const char *key;
  const char *setting;
  Entry entry;
};

struct BinRow {
  const char *key;
  uint8_t code;
  uint8_t bin;
};

// A finisher code and the bin table (index into kBinTables) it selects.
struct FinisherRow {
  const char *key;
  int bin_table;
};

struct BytesRow {
  const char *key;
  uint8_t bytes[4];
};

struct CodeRow {
  const char *key;
  uint8_t code;
};

// Partition tables: value, partition code, and whether offset_number is set.
struct PartitionRow {
  const char *key;
  uint8_t code;
  bool with_offset;
};

// Multi-punch units: the unit's hole code.
struct MultiPunchRow {
  const char *key;
  uint8_t hole;
};

// Saddle fold detail: value, setting, two bytes.
struct DetailRow {
  const char *key;
  const char *setting;
  uint8_t first;
  uint8_t second;
};

// Creep: value, displacement correction (null: any), mode, manual shift, unit.
struct CreepRow {
  const char *key;
  const char *correction;
  uint8_t mode;
  bool manual;
  uint8_t unit;
};

// Inserter (attribute 2110): the 20 value bytes.
struct InserterRow {
  const char *key;
  uint8_t bytes[20];
};

// Inserter list (attribute 2284): kind, and whether the one inserter item
// (u16 0, u8 0xB5, u8 1, u32 0) follows.
struct InserterListRow {
  const char *key;
  uint8_t kind;
  bool with_item;
};

extern const std::span<const BinRow> kBinTables[12];
// Finisher tables of QXTblOutputBin 2 to 12 (index 0 is table 2).
extern const std::span<const FinisherRow> kFinisherTables[11];
extern const BytesRow kBooklet[3];
extern const PartitionRow kPlainOffset[1];
extern const std::span<const PartitionRow> kPartitionTables[4];
extern const EntryRow kStaple[9];
extern const EntryRow kEcoStaple[5];
extern const EntryRow kSaddleStitch[2];
extern const EntryRow kPunch[5];
extern const EntryRow kDualPunch1[5];
extern const EntryRow kDualPunch2[5];
extern const EntryRow kZFold[2];
extern const EntryRow kVFold[2];
extern const EntryRow kTrimming[2];
extern const EntryRow kPerforation[3];
extern const EntryRow kCrease[3];
extern const FoldRow kCFold[6];
extern const FoldRow kHalfFold[4];
extern const FoldRow kAccordionZFold[4];
extern const FoldRow kDoubleParallelFold[6];
extern const FoldRow kSaddleFold[4];
extern const FoldRow kSaddleCFold[6];
extern const DetailRow kSaddleFoldDetail[2];
extern const DetailRow kSaddleCFoldDetail[4];
extern const MultiPunchRow kMultiPunch[11];
// The dual punch units among the multi-punch keys, and the unit whose hole
// code bit 26 of model_method turns into 3.
extern const char *const kDualPunchUnit1;
extern const char *const kDualPunchUnit2;
extern const char *const kHoleCode3Unit;
extern const BytesRow kPerforationPosition[3];
extern const BytesRow kCreasePosition[3];
extern const CodeRow kOutputFace[3];
extern const CodeRow kFrontPrintOn[4];
extern const CodeRow kBackPrintOn[4];
extern const std::span<const CodeRow> kTrayAliasTables[6];
extern const CreepRow kCreep[5];
extern const BytesRow kTrustPrint[2];
extern const CodeRow kEjectTiming[4];
extern const InserterRow kInserter[2];
extern const InserterListRow kInserterList[2];

}  // namespace telv::module::finishing

#endif
