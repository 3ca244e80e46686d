#pragma once
// Exceptions of the data layer.
//
//   EAbort            the silent abort: an operation was refused on purpose (a "No"
//                     to a confirmation, a ban); callers stop quietly, nothing is shown
//                     and the dataset keeps its state.
//   EDatabaseError    a misuse the user can meet (operation on a closed or empty
//                     dataset, record not found); the message is Czech.
//   EDBEngineError    an error of the storage engine, with the list of (code, message)
//                     entries that the program's rules inspect (9729 key violation …).
//   EDBInternalError  an internal consistency error: a program routine broke the
//                     layer's rules (non-LIFO commit, call from a foreign thread).

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace orbela::db {

// Engine error codes. The first four are the codes the program's rules test for.
inline constexpr int kErrKeyViol = 9729;        // duplicate value of a unique index
inline constexpr int kErrRequired = 9732;       // required value missing
inline constexpr int kErrLocked = 10241;        // record or table locked / database busy
inline constexpr int kErrTableExists = 0x3301;  // CreateTable on an existing table
inline constexpr int kErrBusy = 10243;          // file held by another process
inline constexpr int kErrReadOnly = 10763;      // file or database is read-only
inline constexpr int kErrDiskFull = 8450;       // no space left on the disk
inline constexpr int kErrCorrupt = 8961;        // damaged database file
inline constexpr int kErrFileAccess = 8449;     // the file could not be opened, read or written
inline constexpr int kErrRecordNotFound = 8705; // the record was deleted meanwhile
inline constexpr int kErrGeneral = 13059;       // any other engine failure

class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }
private:
    QString message_;
};

struct TDBErrorEntry {
    int ErrorCode = 0;
    QString Message;
    int NativeError = 0; // the SQLite extended result code, 0 when not from SQLite
};

class EDBEngineError : public EDatabaseError {
public:
    EDBEngineError(int code, const QString& message, int native = 0)
        : EDatabaseError(message) { errors_.push_back({code, message, native}); }
    explicit EDBEngineError(std::vector<TDBErrorEntry> entries)
        : EDatabaseError(entries.empty() ? QString() : entries.front().Message),
          errors_(std::move(entries)) {}
    int ErrorCount() const { return int(errors_.size()); }
    const TDBErrorEntry& Errors(int i) const { return errors_.at(size_t(i)); }
    const std::vector<TDBErrorEntry>& Entries() const { return errors_; }
    // True when any entry carries the code.
    bool HasCode(int code) const {
        for (const auto& e : errors_) if (e.ErrorCode == code) return true;
        return false;
    }
private:
    std::vector<TDBErrorEntry> errors_;
};

// Whether the error is a file another station holds (locked or busy): the
// same operation may succeed when tried again; nothing was wrong with its values.
inline bool IsLockedError(const std::exception& e)
{
    auto* engine = dynamic_cast<const EDBEngineError*>(&e);
    return engine && (engine->HasCode(kErrLocked) || engine->HasCode(kErrBusy));
}

// Whether the error is the file's rather than the values': a locked or busy
// file, a read-only, full, damaged or failing one. A step that meets it fails
// the whole operation it is part of (nothing of it may be kept or asked about
// as the step's own failure); the operation may succeed once the file is sound.
inline bool IsFileError(const std::exception& e)
{
    auto* engine = dynamic_cast<const EDBEngineError*>(&e);
    if (!engine)
        return false;
    for (int code : {kErrLocked, kErrBusy, kErrReadOnly, kErrDiskFull, kErrCorrupt, kErrFileAccess})
        if (engine->HasCode(code))
            return true;
    return false;
}

// Whether the error refuses the values themselves: the silent abort of a rule
// that said why, a check's Czech message, a duplicate key or a missing required
// value. Anything else (a file held, damaged, full or read-only, a table the
// file lacks, any other engine or internal error) is a fault from below the
// values: the same values may be written once it is gone.
inline bool IsValueRefusal(const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e))
        return true;
    if (IsFileError(e))
        return false;
    if (auto* engine = dynamic_cast<const EDBEngineError*>(&e))
        return engine->HasCode(kErrKeyViol) || engine->HasCode(kErrRequired);
    return dynamic_cast<const EDatabaseError*>(&e) != nullptr;
}

class EDBInternalError : public std::logic_error {
public:
    explicit EDBInternalError(const QString& message)
        : std::logic_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }
private:
    QString message_;
};

} // namespace orbela::db
