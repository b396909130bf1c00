// The two substreams of a BIFF8 workbook as containers of records: the workbook globals and a worksheet. Each
// fixes which records it holds, reads them from a stream and writes them back in its order; records it does not
// hold are carried through as read, in their place among the ones it holds.
#pragma once

#include "platform/office/biff_records.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace jov::report::biff {

// A record carried through unchanged, and the group of held records it follows.
struct CarriedRecord {
    int after = 0;
    Record record;
};

struct Workbook {
    // The groups after which carried records are written.
    enum Group : int {
        kAfterBof,
        kAfterWindow1,
        kAfterFonts,
        kAfterFormats,
        kAfterXfs,
        kAfterStyles,
        kAfterSheets,
        kAfterSst
    };

    BOF bof;
    Window1 window1;
    std::vector<Font> fonts;
    std::vector<XF> xfs;
    std::vector<Style> styles;
    std::vector<Format> formats;
    std::vector<BoundSheet> boundSheets;
    SharedStringTable sst;
    std::vector<CarriedRecord> carried;

    // Reads the substream that starts at p with its BOF, through its EOF, and moves p past it. EXTSST, which
    // indexes the table as it was, is dropped. False, with p where the fault lies, when a record runs past the
    // stream or is shorter than its fields, or the EOF is missing.
    bool Read(const QByteArray& stream, qsizetype& p);
    // BOF, Window1, every Font, every Format from index 164 (the ones below are built in), every XF, every Style,
    // every BoundSheet, the table with its CONTINUE parts, EOF; the carried records after their groups.
    void Write(QByteArray& out) const;
    qsizetype RecordLength() const;
};

// One cell record of a row block.
using CellRecord = std::variant<Blank, Formula, MulRK, MulBlank, LabelSST, Number, BoolErr, RK>;

struct CellBlock {
    CellRecord record;

    uint16_t Code() const;
    uint16_t Row() const;
    // The first column; a MULRK or MULBLANK covers up to its last.
    uint16_t Column() const;
    uint16_t LastColumn() const;
    // The record's size in the stream, with a formula's attached and text records.
    qsizetype RecordLength() const;
    void Write(QByteArray& out) const;
};

struct RowBlock {
    std::vector<Row> rows;
    std::vector<CellBlock> cells;
    DBCell dbCell;
};

struct CellTable {
    std::vector<RowBlock> blocks;
};

struct Worksheet {
    // The groups after which carried records are written.
    enum Group : int { kAfterIndex, kAfterColInfos, kAfterDimensions, kAfterCells, kAfterWindow2, kAfterMerged };

    Worksheet() { bof.type = BOF::kWorksheet; }

    BOF bof;
    Index index;
    std::vector<ColInfo> colInfos;
    Dimensions dimensions;
    CellTable cellTable;
    Window2 window2;
    std::vector<MergedCell> mergedCells;
    std::vector<CarriedRecord> carried;

    // Reads the substream that starts at p with its BOF, through its EOF, and moves p past it. A row block ends at
    // its DBCELL, or, in a stream written without them, at the first record that belongs to no cell table. Records
    // inside a row block that are no ROW or cell record are dropped. False, with p where the fault lies, when a
    // record runs past the stream or is shorter than its fields, or the EOF is missing.
    bool Read(const QByteArray& stream, qsizetype& p);
    // BOF, Index, every ColInfo, Dimensions, each row block (its Rows, its cells, its DBCell), Window2, the
    // merged ranges 1027 to a record, EOF; the carried records after their groups.
    void Write(QByteArray& out) const;
    qsizetype RecordLength() const;
};

}  // namespace jov::report::biff
