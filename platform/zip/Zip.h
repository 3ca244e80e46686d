#pragma once
// Zip archives, over libzip.
//
// Writing (TZipWriter): entries from files or bytes, each with its time and the
// archive's compression level, the archive comment, progress and cancel. The
// archive is written by libzip under a temporary name beside the given path and
// renamed onto it when complete (Commit); nothing is left under the path after
// a failure or a cancel.
//
// Reading (TZipReader): a single file or a volume set (the file, then
// ".002", ".003" … beside it, read as one stream; see VolumeFiles). The
// directory gives each entry's stored name, sizes, time, CRC, encryption,
// comment and external attributes; an entry is read into a device with a
// bound on its size, and its CRC is checked at the end.
//
// Texts: names and comments are written as UTF-8; read as UTF-8 when they
// are valid UTF-8, else as code page 1250 (older archives).

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QIODevice;

typedef struct zip zip_t;
typedef struct zip_source zip_source_t;

namespace orbela::zip {

// A failure of the zip layer, with a Czech text for the user.
class EZipError : public std::runtime_error {
public:
    explicit EZipError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }
private:
    QString message_;
};

// The user cancelled (the cancel callback answered true).
class EZipCancelled : public EZipError {
public:
    EZipCancelled();
};

// Progress (0..1 of the whole work) and cancel, asked while libzip works.
struct TZipCallbacks {
    std::function<void(double fraction)> Progress;
    std::function<bool()> Cancelled;
};

// The text of a cancel, shown to the user.
QString CancelledText();

// Test-only: the next TZipWriter::Commit fails while writing the archive, as
// on a full disk.
void SetCommitFaultForTests(bool on);

class TZipWriter {
public:
    // Starts a new archive at path (an existing file there stays until Commit
    // replaces it). Raises EZipError when the folder cannot take it. The
    // messages name the archive shownPath when given (the name the user chose
    // for an archive written under a temporary one).
    explicit TZipWriter(const QString& path, const QString& shownPath = {});
    ~TZipWriter(); // discards an archive not committed
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    void SetComment(const QString& comment);
    // 1 (fastest) .. 9 (smallest); 0 stores entries uncompressed.
    void SetLevel(int level) { level_ = level; }
    void SetCallbacks(TZipCallbacks callbacks);
    // The file is read when the archive is committed; it must stay meanwhile.
    void AddFile(const QString& entryName, const QString& file, const QDateTime& time);
    void AddData(const QString& entryName, const QByteArray& bytes, const QDateTime& time);
    // Writes the archive and renames it onto the path. Raises EZipCancelled or
    // EZipError; the path is then as it was before.
    void Commit();

private:
    void Add(const QString& entryName, zip_source_t* source, const QDateTime& time);
    zip_t* za_ = nullptr;
    QString path_;
    QString shown_;
    int level_ = 6;
    std::vector<QByteArray> buffers_;
    std::unique_ptr<TZipCallbacks> callbacks_;
};

struct TZipEntry {
    qint64 Index = 0;
    QString Name;               // as stored ("LDATA/S/data.sqlite"; a "\" is not changed here)
    quint64 Size = 0;           // declared uncompressed size
    quint64 CompressedSize = 0;
    QDateTime Time;             // local time of the entry (zip keeps two-second steps)
    quint32 Crc = 0;
    bool Encrypted = false;
    QString Comment;
    quint8 OpSys = 0;           // the system that wrote the attributes (3: Unix)
    quint32 ExternalAttributes = 0;
    bool IsSymLink() const;     // Unix mode of a symbolic link
    bool IsDirectory() const;   // a name ending in "/"
};

// The files of a volume set whose first file is first: first itself, then
// first with its extension replaced by ".002", ".003" … for as long as they
// exist. A single file is a set of one.
QStringList VolumeFiles(const QString& first);
// The name of volume number (2, 3 …) of the set whose first file is first.
QString VolumeName(const QString& first, int number);

class TZipReader {
public:
    // How an archive opened.
    enum class TOpen {
        Ok,
        Incomplete, // no end of the zip directory: a volume set missing its last piece, or a damaged file
        Damaged,    // not readable as a zip archive
    };
    // Opens the file (and the volumes after it) for reading. Raises EZipError
    // for a missing or unreadable file; otherwise see Status().
    explicit TZipReader(const QString& path);
    ~TZipReader();
    TZipReader(const TZipReader&) = delete;
    TZipReader& operator=(const TZipReader&) = delete;

    TOpen Status() const { return status_; }
    // The system's reason when the status is not Ok.
    const QString& StatusReason() const { return reason_; }
    const QString& Path() const { return path_; }
    // The files read (the volume set).
    const QStringList& Files() const { return files_; }
    qint64 TotalBytes() const { return total_; }

    QString Comment() const;
    qint64 Count() const;
    // The directory entry; raises EZipError for an index out of range.
    TZipEntry Entry(qint64 index) const;
    std::vector<TZipEntry> Entries() const;

    // Writes the entry's uncompressed bytes to out. More than maxSize bytes,
    // a size other than the declared one, a bad CRC or a write error raise
    // EZipError (damage); out may hold part of the entry then. Cancel is
    // asked between blocks (EZipCancelled).
    void Extract(qint64 index, QIODevice& out, quint64 maxSize, const std::function<bool()>& cancelled = {}) const;
    QByteArray ReadAll(qint64 index, quint64 maxSize) const;

private:
    struct TSource;
    QString path_;
    QStringList files_;
    qint64 total_ = 0;
    TOpen status_ = TOpen::Damaged;
    QString reason_;
    std::unique_ptr<TSource> source_; // read by the archive: freed after it
    zip_t* za_ = nullptr;
};

// Bytes from an archive: names and comments as UTF-8 when valid, else code page 1250.
QString DecodeZipText(const QByteArray& bytes);

} // namespace orbela::zip
