#pragma once
// The read-only reader of the data files of the older database system Brix, in
// which the older DOS versions of the program (5 and 6) and the program Rofa
// (98 and 99) kept their data.
//
// A data file is a 6-byte header (record count, signed 32-bit, its absolute
// value the count; record length, unsigned 16-bit) and the records back to
// back. A file carries no description of its records: the caller adds the
// fields of its layout (offsets absolute within the record) before opening.
// Files with a deletion byte begin every record with a status byte, 0 = live.
// Texts are code page 852, some scrambled; memo texts lie in a memo file beside
// the data file.
//
// The reader runs in the import worker: it never shows anything. Opening never
// raises (Active stays false, LastError() says why), a field that cannot be
// converted is reported to the error sink, and a damaged memo raises
// EInOutError, which the import's runner catches.

#include "data/import/BrixErrors.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace orbela::data {

class TBrixData;

// One failed conversion of a field, for the caller's error sink.
struct TBrixFieldError {
    QString Text;      // "Chyba při převodu položky N na číslo."
    QString FileName;  // the data file
    qint64 RecNo = 0;  // the reader's RecNo at the time
    QString Field;     // the field's name
};
using TBrixErrorSink = std::function<void(const TBrixFieldError&)>;

// A field of a record layout. It reads the reader's current record.
class TBrixField {
public:
    TBrixField(TBrixData& Reader, qint64 Offset, const QString& Name);
    virtual ~TBrixField() = default;
    TBrixField(const TBrixField&) = delete;
    TBrixField& operator=(const TBrixField&) = delete;

    TBrixData& Reader() const { return reader_; }
    const QString& Name() const { return name_; }
    qint64 Offset() const { return offset_; }

    // The base has no type: these four fail the assertion "Volani abstraktni
    // metody TBrixField".
    virtual qint64 Size() const;
    virtual bool IsNotEmpty() const;
    virtual double AsFloat() const;
    virtual QString AsString() const;
    // AsFloat rounded to the nearest integer, halves to even; a value beyond
    // the 64-bit range gives the nearest end of it.
    virtual qint64 AsInteger() const;
    // AsString without leading and trailing blanks and control characters.
    virtual QString AsTrimmedString() const;
    // True for a field whose text lies in the memo file.
    virtual bool UsesMemo() const { return false; }

protected:
    // The field's bytes in the current record.
    const unsigned char* Data() const;

private:
    TBrixData& reader_;
    qint64 offset_;
    QString name_;
};

// "F": a signed big-endian integer with implied decimals.
class TBrixFieldF : public TBrixField {
public:
    // IntDigits + Decimals must be 1 to 18 and Decimals 0 to 15, else
    // EBrixFieldError "Vadná délka položky F".
    TBrixFieldF(TBrixData& Reader, qint64 Offset, const QString& Name, int IntDigits, int Decimals);
    int IntDigits() const { return intDigits_; }
    int Decimals() const { return decimals_; }
    // The byte count of a field of that many digits in all (1 to 18), 0 outside.
    static int BytesForDigits(int Digits);
    qint64 Size() const override { return size_; }
    bool IsNotEmpty() const override { return AsFloat() != 0; }
    double AsFloat() const override;
    QString AsString() const override;
private:
    int intDigits_;
    int decimals_;
    int size_;
};

// "R": a 6-byte real.
class TBrixFieldR : public TBrixField {
public:
    using TBrixField::TBrixField;
    qint64 Size() const override { return 6; }
    bool IsNotEmpty() const override { return AsFloat() != 0; }
    double AsFloat() const override;
    QString AsString() const override;
};

// "A": a text of fixed width, up to its first zero byte.
class TBrixFieldA : public TBrixField {
public:
    TBrixFieldA(TBrixData& Reader, qint64 Offset, const QString& Name, qint64 Width, bool Coded = false);
    bool Coded() const { return coded_; }
    qint64 Size() const override { return width_; }
    bool IsNotEmpty() const override { return !AsString().isEmpty(); }
    double AsFloat() const override { return 0; }
    QString AsString() const override;
private:
    qint64 width_;
    bool coded_;
};

// "N": decimal digits packed two to a byte.
class TBrixFieldN : public TBrixField {
public:
    TBrixFieldN(TBrixData& Reader, qint64 Offset, const QString& Name, int Digits);
    int Digits() const { return digits_; }
    qint64 Size() const override { return (qint64(digits_) + 1) / 2; }
    bool IsNotEmpty() const override { return !AsString().isEmpty(); }
    // The digits as a 32-bit number; when they are none (a half-byte above 9,
    // too many digits) the failure goes to the reader's error sink and the
    // value is 0.
    double AsFloat() const override;
    QString AsString() const override;
private:
    int digits_;
};

// "D", "T", "@": a date as a 6-byte real day number, day 1 = 1 January of year 1.
class TBrixFieldD : public TBrixField {
public:
    TBrixFieldD(TBrixData& Reader, qint64 Offset, const QString& Name,
                const QString& Mask = QStringLiteral("DD.MM.YY"));
    const QString& Mask() const { return mask_; }
    qint64 Size() const override { return 6; }
    bool IsNotEmpty() const override { return AsFloat() != 0; }
    // The date-time value (days since 30 December 1899).
    double AsFloat() const override;
    // d.M.yyyy, with the time of day when it is not midnight; empty for a
    // value outside the years 1 to 9999.
    QString AsString() const override;
    // The date-time value of a day number.
    static double DayNumberToDateTime(double DayNumber);
private:
    QString mask_;
};

// "B": one logical byte.
class TBrixFieldB : public TBrixField {
public:
    using TBrixField::TBrixField;
    qint64 Size() const override { return 1; }
    bool IsNotEmpty() const override { return Data()[0] != 0; }
    double AsFloat() const override { return Data()[0]; }
    QString AsString() const override;
};

// "M": the position of a text in the memo file, 0 = none.
class TBrixFieldT : public TBrixField {
public:
    TBrixFieldT(TBrixData& Reader, qint64 Offset, const QString& Name, bool Coded = false);
    bool Coded() const { return coded_; }
    qint64 Size() const override { return 4; }
    bool IsNotEmpty() const override { return !AsString().isEmpty(); }
    double AsFloat() const override { return Position(); }
    // Raises EInOutError for a damaged memo.
    QString AsString() const override;
    bool UsesMemo() const override { return true; }
    qint32 Position() const;
private:
    bool coded_;
};

// The fields of a reader's layout, owned. Fields are added while the reader is
// closed.
class TBrixFields {
public:
    explicit TBrixFields(TBrixData& Reader) : reader_(Reader) {}
    TBrixField* Add(std::unique_ptr<TBrixField> Field);
    // Builds a field of this reader and appends it.
    template <class F, class... Args>
    F* Add(Args&&... args)
    {
        auto f = std::make_unique<F>(reader_, std::forward<Args>(args)...);
        F* raw = f.get();
        Add(std::unique_ptr<TBrixField>(std::move(f)));
        return raw;
    }
    // The first field whose name equals Name without regard to case, or null.
    TBrixField* FindField(const QString& Name) const;
    int Count() const { return static_cast<int>(items_.size()); }
    TBrixField* Items(int Index) const { return items_.at(Index).get(); }
    void Clear() { items_.clear(); }
private:
    TBrixData& reader_;
    std::vector<std::unique_ptr<TBrixField>> items_;
};

// Opens File for reading; raises EFileError "Soubor nenalezen" when Path does
// not exist, else "Soubor nelze otevřít" when it cannot be opened (a folder
// included), each followed by a line break and the path.
void OpenBrixFile(QFile& File, const QString& Path);

// The memo text at Position of the memo file (of FileSize bytes): a 16-bit
// count, then the characters; a zero byte is a link, the four bytes it begins
// read as the little-endian position where the text goes on. Scrambled texts
// are unscrambled byte by byte. Raises EInOutError for a read that fails, a
// negative position, a link out of the file or back to a part already read,
// and a continuation that delivers no character.
QString ReadBrixMemo(QFile& Memo, qint64 Position, bool Scrambled);

// One data file of the older database system.
class TBrixData {
public:
    // Folder and the file's name; the file is looked up in Folder ignoring
    // case. The reader is closed and its layout empty.
    TBrixData(const QString& Folder, const QString& FileName, bool HasDeletedFlag);
    virtual ~TBrixData();
    TBrixData(const TBrixData&) = delete;
    TBrixData& operator=(const TBrixData&) = delete;

    const QString& Folder() const { return folder_; }
    // The folder, "/" and the name found in it (or the name as given).
    const QString& FileName() const { return fileName_; }
    // The memo file's path, by the memo-name rule on the name found.
    const QString& MemoFileName() const { return memoFileName_; }
    // The memo file's name for a data file's name: the extension replaced by
    // ".T" and the 3rd and 4th character of the old extension with its dot
    // followed by "00" ("FIRMY.000" gives "FIRMY.T00", "X.DAT" "X.TAT", "X"
    // "X.T").
    static QString MemoNameOf(const QString& DataFileName);
    bool HasDeletedFlag() const { return hasDeletedFlag_; }
    TBrixFields& Fields() { return fields_; }
    const TBrixFields& Fields() const { return fields_; }

    // The width of the layout (the largest offset + size), or -1 for a layout
    // that cannot be read: a negative offset, a size below 1, or a width above
    // 65,535 (a record length is 16-bit).
    qint64 LayoutSize() const;

    bool Active() const { return active_; }
    // Opens or closes; opening never raises (see LastError).
    void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    // Why the last opening failed; empty after a successful one.
    const QString& LastError() const { return lastError_; }

    void First();
    void Next();
    bool Eof() const { return recNo_ == -1 || recNo_ >= recordCount_; }
    qint64 RecNo() const { return recNo_; }
    // The header's count (deleted records included), while open.
    qint64 RecordCount() const { return recordCount_; }
    int RecordLength() const { return recordLength_; }
    // The current record (zeros before the first read).
    const unsigned char* Buffer() const { return current_; }

    void SetErrorSink(TBrixErrorSink Sink) { sink_ = std::move(Sink); }
    // Hands a field's failure to the error sink.
    void ReportFieldError(const TBrixField& Field, const QString& Text) const;
    // The memo text at Position; EInOutError for a damaged memo.
    QString ReadMemo(qint64 Position, bool Coded);

private:
    void ResolveNames();
    void OpenFiles();
    void CloseFiles();
    bool FillBlock();

    QString folder_;
    QString givenName_;
    QString fileName_;
    QString memoFileName_;
    bool fileFound_ = false;
    bool memoFound_ = false;
    bool hasDeletedFlag_;
    TBrixFields fields_;
    bool active_ = false;
    QString lastError_;
    QFile data_;
    QFile memo_;
    qint64 recordCount_ = 0;
    int recordLength_ = 0;
    qint64 recNo_ = 0;
    // Records are read in blocks; the current one points into the block.
    std::vector<unsigned char> block_;
    std::vector<unsigned char> empty_;
    qsizetype blockPos_ = 0;
    qsizetype blockEnd_ = 0;
    const unsigned char* current_ = nullptr;
    TBrixErrorSink sink_;
};

// The catalog of an installation: one 107-byte record per data file.
class TBrixCatalog : public TBrixData {
public:
    TBrixCatalog(const QString& Folder, const QString& CatalogFileName);
    TBrixField* NazevUlohy;
    TBrixField* NazevSouboru;
    TBrixField* Ar;
    TBrixField* Cesta;
    TBrixField* Navesti;
    // From the first record, the entry whose trimmed NazevSouboru equals Name
    // exactly (case matters): true and positioned there, else false.
    bool Locate(const QString& Name);
};

// "S.CAT" of an older DOS version's installation.
class TOrbela5xCatalog : public TBrixCatalog {
public:
    explicit TOrbela5xCatalog(const QString& Folder);
    // The folder of the current entry: Ar "09" or "99" the installation's
    // "DATAPRG", Ar beginning with "1" the server's firm folder, any other the
    // firm folder. "DATAPRG" is found ignoring case.
    QString EntryFolder(const QString& InstallationFolder, const QString& FirmFolder,
                        const QString& ServerFirmFolder) const;
};

// "rofa98.cat" or "rofa99.cat" of a Rofa installation; another version fails
// the assertion "Neznama verze programu Rofa".
class TRofaCatalog : public TBrixCatalog {
public:
    TRofaCatalog(const QString& Folder, int Version);
    int Version() const { return version_; }
    // The trimmed Cesta of the entry "ADR01", empty without one (a DOS path;
    // see MapDosFolder).
    QString Adr01Folder();
    // The current entry's file: the file-name part of its Cesta, in the ADR01
    // folder (Ar "01"), its firm subfolder (Ar "02"), the installation folder
    // (Ar "03") or the installation's firm subfolder (any other). Names are
    // found ignoring case; empty when the subfolder or the name is not a plain
    // name.
    QString EntryPath(const QString& InstallationFolder, const QString& Adr01Folder,
                      const QString& FirmSubfolder) const;
private:
    static QString CatalogName(int Version);
    int version_;
};

// "FIRMY.000" of an older DOS version, in the installation's "DATAPRG".
class TOrbelaFirmy : public TBrixData {
public:
    explicit TOrbelaFirmy(const QString& DataPrgFolder);
    TBrixField* Adresar;
    TBrixField* Rok;
    TBrixField* Nazev;
    TBrixField* Vyb;
    TBrixField* Heslo;
    TBrixField* PrevzitPS;
    TBrixField* Filler;
};

// The firm list of Rofa.
class TRofaFirmy : public TBrixData {
public:
    TRofaFirmy(const QString& Folder, bool HasDeletedFlag, const QString& FileName = QStringLiteral("FIRMY.000"));
    TBrixField* Dir;
    TBrixField* Firma;
};

} // namespace orbela::data
