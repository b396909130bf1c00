// Word and Excel packages edited on the bytes of their parts: a selected part with find and replace, the Word
// body, and the workbook's shared strings with its picture and numeric fix-ups.
#pragma once

#include "platform/office/zip_file.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace jov::report {

class COfficeBase : public CZipFile {
public:
    virtual ~COfficeBase();

    // Loads the package and selects its main part: 0, -1 for an empty path or a missing main part (or a package
    // that does not load whole), kTooLarge for one whose parts inflate past the bound, kDuplicatePart for one with
    // two parts of one name (LastError() names it), or the error number of opening the file.
    int Open(const QString& path);
    // Writes the package to another file: the answers of CZipFile::Save.
    [[nodiscard]] int SaveAs(const QString& path);

    // Selects a part by its exact name: 0, or -1 with the selection unchanged.
    int SelectPart(const QByteArray& name);
    // The offset of the first occurrence of text (as UTF-8) at or after from, or -1.
    int Find(const QString& text, int from = 0) const;
    int FindBytes(const QByteArray& pattern, int from = 0) const;
    // Replaces the first occurrence at or after from; the offset just after the inserted bytes, or -1 when the
    // text is absent (the part is then unchanged). The replacement goes in unescaped.
    int Replace(const QString& find, const QString& replacement, int from = 0);
    int ReplaceBytes(const QByteArray& pattern, const QByteArray& replacement, int from = 0);
    // Puts bytes in place of removeCount bytes at position; returns position.
    int Splice(int position, int removeCount, const QByteArray& bytes);
    int Erase(int position, int count) { return Splice(position, count, {}); }

    // The selected part's bytes; empty when nothing is selected.
    QByteArray Part() const;

protected:
    virtual int SelectMainPart() { return 0; }
    ZipLocalEntry* Selected();

private:
    QByteArray selected_;
};

// A .docx package: the main part is the Word body.
class CWordDocx final : public COfficeBase {
protected:
    int SelectMainPart() override { return SelectPart("word/document.xml"); }
};

// One string item of a workbook's shared string table.
struct SharedStringEntry {
    QByteArray text;      // the item's text with its first "," turned into "."
    QByteArray newIndex;  // its position after the converted items are removed, for items that stay
    int useCount = 0;     // cells turned into numbers with this item
    bool numeric = false;
};

// A .xlsx package: the main part is the shared string table.
class CExcelXlsx final : public COfficeBase {
public:
    enum ImageResult : int {
        kImageReplaced = 0,
        kNoImagePath = -1,
        kNoImageRelationship = -2,
        kEmptyImageTarget = -3,
        kImageUnreadable = -4,
        kImagePartsMissing = -5,
    };

    // Puts the picture file in place of the workbook's first picture, renaming its part to the file's extension.
    int ReplaceImage(const QString& path);
    // Turns cells whose shared string reads as a number into numeric cells and drops the strings they used.
    int ConvertNumericStrings();

    const std::vector<SharedStringEntry>& SharedStrings() const { return strings_; }

protected:
    int SelectMainPart() override { return SelectPart("xl/sharedStrings.xml"); }

private:
    void CollectSharedStrings();
    QList<QByteArray> WorksheetParts() const;
    template <class Wanted, class Edit>
    void EditSheetStringCells(Wanted wanted, Edit edit);
    void ConvertSheetCells();
    void FixStringCounts();
    void RemoveConvertedStrings();
    void RenumberSheetCells();

    std::vector<SharedStringEntry> strings_;
};

// True when text is a finite decimal number in the C locale's form (blanks, sign, digits, point, exponent), and
// nothing else: no blanks after it, no "inf", "nan", hexadecimal or number too large for a double, none of which a
// workbook's number cell can hold.
bool IsFiniteDecimal(const QByteArray& text);

}  // namespace jov::report
