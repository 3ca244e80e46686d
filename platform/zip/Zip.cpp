/*
 * Writes and reads zip archives through libzip, reporting failures in Czech. The writer gathers
 * entries whose bytes libzip reads only when Commit closes the archive, so the buffers and
 * callbacks given to it are held until then. The reader joins a file and its numbered
 * continuations into one seekable stream and opens the archive over it; if libzip rejects the
 * stream, the reader keeps a status and a reason instead of a handle. Entry describes one item
 * from the archive's directory, and Extract streams its data out while checking the amount against
 * the size stated there.
 */
#include "platform/zip/Zip.h"

#include "platform/error/ErrorText.h"
#include "platform/text/CodePage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QStringDecoder>

#include <cerrno>
#include <sys/stat.h>
#include <zip.h>

namespace orbela::zip {

namespace {

// The reason of a library error in Czech. The library's own text is English
// and may name its temporary file in place of the archive: it goes to the log.
QString ErrorText(zip_error_t* error)
{
    return error::ZipFault(error, QString());
}

QString ArchiveError(zip_t* za)
{
    // The error lives in the archive handle, so its text must be taken before the handle is
    // discarded.
    return ErrorText(zip_get_error(za));
}

// Whether the file begins with a zip entry's header (or a split archive's mark).
bool StartsAsArchive(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than four bytes gives a shorter array, which equals neither mark.
    const QByteArray head = f.read(4);
    return head == QByteArray("PK\x03\x04", 4) || head == QByteArray("PK\x07\x08", 4);
}

bool IsUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error instead of a remainder
    // kept for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() only returns a proxy; turning it into a QString runs the decoder, and hasError()
    // means something only after that.
    const QString s = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

QString DecodeZipText(const QByteArray& bytes)
{
    if (IsUtf8(bytes))
        return QString::fromUtf8(bytes);
    // Plain ASCII passes the UTF-8 test and never gets here. A lone byte 0xE1 is not valid UTF-8,
    // so it is read in code page 1250 as "á".
    return text::ToUnicode(bytes, 1250);
}

QString CancelledText()
{
    return QStringLiteral("Operace byla přerušena uživatelem.");
}

namespace {
// Set by SetCommitFaultForTests and cleared by the next Commit, so it spoils one commit only.
bool gCommitFault = false;

// A source whose bytes never come: the disk is full.
zip_int64_t FullDisk(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto* error = static_cast<zip_error_t*>(state);
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_READ:
        // libzip fetches this error through ZIP_SOURCE_ERROR, so the failed commit reports a write
        // error with the system's "no space" cause.
        zip_error_set(error, ZIP_ER_WRITE, ENOSPC);
        return -1;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(error, data, len);
    // The source owns its state from creation on; this is where that state is released.
    case ZIP_SOURCE_FREE:
        zip_error_fini(error);
        delete error;
        return 0;
    default:
        return -1;
    }
}
} // namespace

void SetCommitFaultForTests(bool on)
{
    gCommitFault = on;
}

EZipCancelled::EZipCancelled() : EZipError(CancelledText()) {}

bool TZipEntry::IsSymLink() const
{
    // A Unix entry keeps its file mode in the upper 16 bits. Attributes 0xA1FF0000 give mode
    // 0120777, whose type bits 0120000 mean a symbolic link. For another system those bits have no
    // such meaning, hence the test of OpSys first.
    return OpSys == ZIP_OPSYS_UNIX && ((ExternalAttributes >> 16) & S_IFMT) == S_IFLNK;
}

bool TZipEntry::IsDirectory() const
{
    // Zip has no separate directory record; a name ending in a slash marks one.
    return Name.endsWith(QLatin1Char('/'));
}

// ---------------------------------------------------------------------------
// writing

TZipWriter::TZipWriter(const QString& path, const QString& shownPath)
    : path_(path), shown_(shownPath.isEmpty() ? path : shownPath)
{
    int code = 0;
    // With ZIP_TRUNCATE the content of an existing file is ignored, as if the archive were empty.
    za_ = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za_) {
        // zip_open gives back a bare code, so an error object is built around it for ErrorText and
        // released once the text is taken.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = ErrorText(&error);
        zip_error_fini(&error);
        throw EZipError(QStringLiteral("Archiv %1 nelze založit: %2.").arg(QDir::toNativeSeparators(shown_), reason));
    }
}

TZipWriter::~TZipWriter()
{
    // Reached with a handle only when Commit was not called; the gathered entries are then dropped
    // without being written.
    if (za_)
        zip_discard(za_);
}

void TZipWriter::SetComment(const QString& comment)
{
    const QByteArray bytes = comment.toUtf8();
    // The format stores the comment's length in 16 bits, and it counts UTF-8 bytes, not
    // characters: 32,768 letters "č" make 65,536 bytes and are refused.
    if (bytes.size() > 0xFFFF)
        throw EZipError(QStringLiteral("Poznámka archivu je příliš dlouhá."));
    if (zip_set_archive_comment(za_, bytes.constData(), zip_uint16_t(bytes.size())) != 0)
        throw EZipError(ArchiveError(za_));
}

void TZipWriter::SetCallbacks(TZipCallbacks callbacks)
{
    // libzip keeps the raw pointer to this object and calls through it during Commit, so it lives
    // on the heap, at an address that does not change if the writer's own members move.
    callbacks_ = std::make_unique<TZipCallbacks>(std::move(callbacks));
    // Each callback is registered only when set, because calling an empty std::function would
    // throw. The step 0.005 asks for progress about every half percent.
    if (callbacks_->Progress)
        zip_register_progress_callback_with_state(
            za_, 0.005, [](zip_t*, double fraction, void* state) { static_cast<TZipCallbacks*>(state)->Progress(fraction); },
            nullptr, callbacks_.get());
    // An answer of 1 makes zip_close fail with ZIP_ER_CANCELLED, which Commit turns into
    // EZipCancelled.
    if (callbacks_->Cancelled)
        zip_register_cancel_callback_with_state(
            za_, [](zip_t*, void* state) { return static_cast<TZipCallbacks*>(state)->Cancelled() ? 1 : 0; }, nullptr,
            callbacks_.get());
}

void TZipWriter::Add(const QString& entryName, zip_source_t* source, const QDateTime& time)
{
    // AddFile and AddData create the source with za_, so the cause of a null one is stored in that
    // handle.
    if (!source)
        throw EZipError(ArchiveError(za_));
    const zip_int64_t index = zip_file_add(za_, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // zip_file_add takes over the source only on success; after a failure it is still ours to
        // free.
        zip_source_free(source);
        throw EZipError(QStringLiteral("Položku %1 nelze přidat: %2").arg(entryName, ArchiveError(za_)));
    }
    const zip_uint64_t i = zip_uint64_t(index);
    // Level 0 stores the bytes, any other level deflates them. The mode of an ordinary file,
    // 0100644 (0x81A4), goes into the upper half of the attributes as 0x81A40000, the place where
    // IsSymLink looks for it.
    if (zip_set_file_compression(za_, i, level_ == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE, zip_uint32_t(level_)) != 0
        || zip_file_set_mtime(za_, i, time_t(time.toSecsSinceEpoch()), 0) != 0
        || zip_file_set_external_attributes(za_, i, 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFREG | 0644) << 16) != 0)
        throw EZipError(QStringLiteral("Položku %1 nelze přidat: %2").arg(entryName, ArchiveError(za_)));
}

void TZipWriter::AddFile(const QString& entryName, const QString& file, const QDateTime& time)
{
    // Start 0 and length -1 take the whole file. Its content is read in Commit, so the file must
    // stay in place until then.
    Add(entryName, zip_source_file(za_, QFile::encodeName(file).constData(), 0, -1), time);
}

void TZipWriter::AddData(const QString& entryName, const QByteArray& bytes, const QDateTime& time)
{
    // libzip gets a pointer, not a copy, and the final 0 tells it not to free the bytes. This
    // shared QByteArray keeps them alive until Commit has read them.
    buffers_.push_back(bytes);
    Add(entryName, zip_source_buffer(za_, buffers_.back().constData(), zip_uint64_t(bytes.size()), 0), time);
}

void TZipWriter::Commit()
{
    if (gCommitFault) {
        gCommitFault = false;
        auto* state = new zip_error_t;
        zip_error_init(state);
        zip_source_t* full = zip_source_function(za_, FullDisk, state);
        // The extra entry's read fails, so zip_close below takes its real error path.
        if (!full || zip_file_add(za_, "\x01", full, 0) < 0) {
            // Freeing the source also deletes state through FullDisk; only when no source was made
            // must state be deleted directly.
            if (full)
                zip_source_free(full);
            else
                delete state;
        }
    }
    if (zip_close(za_) == 0) {
        // A successful zip_close has freed the handle; clearing it keeps the destructor from
        // discarding it again.
        za_ = nullptr;
        return;
    }
    // After a failed zip_close the handle is still valid and holds the error, so the code and the
    // text are read before zip_discard.
    const bool cancelled = zip_error_code_zip(zip_get_error(za_)) == ZIP_ER_CANCELLED;
    const QString reason = ArchiveError(za_);
    zip_discard(za_);
    za_ = nullptr;
    if (cancelled)
        throw EZipCancelled();
    throw EZipError(QStringLiteral("Archiv %1 nelze zapsat: %2.").arg(QDir::toNativeSeparators(shown_), reason));
}

// ---------------------------------------------------------------------------
// volumes

QString VolumeName(const QString& first, int number)
{
    // The part after the last dot is replaced by the number in three digits: "backup.zip" with 2
    // gives "backup.002", and "backup" without a suffix gives the same.
    const QFileInfo info(first);
    const QString suffix = info.suffix();
    QString base = first;
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + QStringLiteral(".%1").arg(number, 3, 10, QLatin1Char('0'));
}

QStringList VolumeFiles(const QString& first)
{
    QStringList files{first};
    // The set ends at the first gap: with .002 and .004 present but .003 missing, only the first
    // file and .002 are listed.
    for (int n = 2; n <= 999; ++n) {
        const QString next = VolumeName(first, n);
        if (!QFileInfo(next).isFile())
            break;
        files << next;
    }
    return files;
}

// ---------------------------------------------------------------------------
// reading: the volume set as one seekable stream

struct TZipReader::TSource {
    QStringList files;
    std::vector<qint64> starts; // offset of each file in the stream
    qint64 total = 0;
    qint64 pos = 0;
    // Runs parallel to starts: open[i] holds the stream's bytes from starts[i] on.
    std::vector<std::unique_ptr<QFile>> open;
    zip_error_t error;

    TSource() { zip_error_init(&error); }
    ~TSource() { zip_error_fini(&error); }

    // Fills data across file borders and returns fewer bytes only at the end of the stream. With
    // files of 100 and 50 bytes, pos 90 and len 30, it takes 10 bytes from the first file at 90,
    // then 20 from the second at 0.
    zip_int64_t Read(char* data, qint64 len)
    {
        qint64 done = 0;
        while (done < len && pos < total) {
            size_t i = 0;
            // The <= moves on to the next file when pos stands exactly on its start, and passes
            // over empty files, whose start equals the next one's.
            while (i + 1 < starts.size() && starts[i + 1] <= pos)
                ++i;
            QFile& f = *open[i];
            const qint64 end = i + 1 < starts.size() ? starts[i + 1] : total;
            const qint64 chunk = std::min(len - done, end - pos);
            if (!f.seek(pos - starts[i])) {
                zip_error_set(&error, ZIP_ER_SEEK, EIO);
                return -1;
            }
            const qint64 n = f.read(data + done, chunk);
            // Data is still due here by the sizes taken at opening, so an end of file is an error
            // too; going on would loop without progress.
            if (n <= 0) {
                zip_error_set(&error, ZIP_ER_READ, EIO);
                return -1;
            }
            done += n;
            pos += n;
        }
        return done;
    }

    static zip_int64_t Callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto* s = static_cast<TSource*>(state);
        switch (cmd) {
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                                  ZIP_SOURCE_SUPPORTS, -1);
        case ZIP_SOURCE_OPEN:
            s->pos = 0;
            return 0;
        case ZIP_SOURCE_READ:
            // One call reads at most 1 GiB, which also keeps the unsigned length within qint64;
            // libzip may be given less than it asked for.
            return s->Read(static_cast<char*>(data), qint64(std::min<zip_uint64_t>(len, 1u << 30)));
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            if (len < sizeof(zip_stat_t))
                return -1;
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = zip_uint64_t(s->total);
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->error, data, len);
        case ZIP_SOURCE_FREE:
            return 0; // the reader owns the state
        case ZIP_SOURCE_SEEK: {
            // Turns libzip's offset and origin into a position from the stream's start; a target
            // outside 0 to total sets the error and leaves pos alone.
            const zip_int64_t to = zip_source_seek_compute_offset(zip_uint64_t(s->pos), zip_uint64_t(s->total), data, len,
                                                                  &s->error);
            if (to < 0)
                return -1;
            s->pos = to;
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return s->pos;
        default:
            zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

// A missing or unreadable file throws, whereas content that libzip rejects leaves a constructed
// reader with status_ and reason_ set.
TZipReader::TZipReader(const QString& path) : path_(path)
{
    if (!QFileInfo(path).isFile())
        throw EZipError(QStringLiteral("Soubor %1 neexistuje.").arg(QDir::toNativeSeparators(path)));
    files_ = VolumeFiles(path);
    auto source = std::make_unique<TSource>();
    for (const QString& f : files_) {
        auto file = std::make_unique<QFile>(f);
        if (!file->open(QIODevice::ReadOnly))
            throw EZipError(QStringLiteral("Soubor %1 nelze číst: %2.").arg(QDir::toNativeSeparators(f), error::FileFault(*file)));
        // The start is noted before the size is added: files of 100 and 50 bytes get starts 0 and
        // 100, and the total is 150.
        source->starts.push_back(source->total);
        source->total += file->size();
        source->open.push_back(std::move(file));
    }
    source->files = files_;
    total_ = source->total;

    zip_error_t error;
    zip_error_init(&error);
    // libzip only borrows the TSource pointer, so the object must outlive both src and the archive
    // opened over it.
    zip_source_t* src = zip_source_function_create(&TSource::Callback, source.get(), &error);
    if (!src) {
        const QString reason = ErrorText(&error);
        zip_error_fini(&error);
        throw EZipError(reason);
    }
    za_ = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (!za_) {
        // A failed open does not take over src. It is freed while the TSource its callback uses
        // still exists.
        zip_source_free(src);
        const int code = zip_error_code_zip(&error);
        reason_ = ErrorText(&error);
        status_ = code == ZIP_ER_NOZIP ? TOpen::Incomplete : TOpen::Damaged;
        // A file that begins as an archive but has no end of its directory is
        // cut short: the set of several pieces misses its next one; a single
        // file is damaged or incomplete (no piece was ever named after it).
        if (status_ == TOpen::Incomplete && StartsAsArchive(files_.front()))
            reason_ = files_.size() > 1 ? QStringLiteral("chybí další část archivu (soubor %1)")
                                              .arg(QDir::toNativeSeparators(VolumeName(path, int(files_.size()) + 1)))
                                        : QStringLiteral("archiv je poškozený nebo neúplný (chybí jeho konec)");
        zip_error_fini(&error);
        return;
    }
    zip_error_fini(&error);
    status_ = TOpen::Ok;
    // Moving the unique_ptr leaves the TSource at the same address, so the pointer held by libzip
    // stays valid.
    source_ = std::move(source);
}

TZipReader::~TZipReader()
{
    // This runs before the members are destroyed, so source_ is still there when libzip closes and
    // frees its source.
    if (za_)
        zip_discard(za_);
}

namespace {
void NeedOpen(zip_t* za)
{
    if (!za)
        throw EZipError(QStringLiteral("Archiv nelze číst."));
}
} // namespace

QString TZipReader::Comment() const
{
    if (!za_)
        return {};
    int len = 0;
    // Raw bytes are asked for so that DecodeZipText, not libzip, chooses the encoding.
    const char* c = zip_get_archive_comment(za_, &len, ZIP_FL_ENC_RAW);
    return c && len > 0 ? DecodeZipText(QByteArray(c, len)) : QString();
}

qint64 TZipReader::Count() const
{
    // An archive that did not open counts as empty, so Entries returns an empty list for it, while
    // Entry throws.
    return za_ ? qint64(zip_get_num_entries(za_, 0)) : 0;
}

TZipEntry TZipReader::Entry(qint64 index) const
{
    NeedOpen(za_);
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0 || index >= Count())
        throw EZipError(QStringLiteral("Položka %1 v archivu není.").arg(index));
    if (zip_stat_index(za_, zip_uint64_t(index), ZIP_FL_ENC_RAW, &st) != 0)
        throw EZipError(QStringLiteral("Položka %1 archivu nelze číst: %2").arg(index).arg(ArchiveError(za_)));
    TZipEntry e;
    e.Index = index;
    e.Name = st.name ? DecodeZipText(QByteArray(st.name)) : QString();
    // libzip flags which fields it filled in; one without its flag is taken as 0 and not read from
    // st.
    e.Size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    e.CompressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    if (st.valid & ZIP_STAT_MTIME)
        e.Time = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
    e.Crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
    e.Encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    zip_uint32_t len = 0;
    if (const char* c = zip_file_get_comment(za_, zip_uint64_t(index), &len, ZIP_FL_ENC_RAW); c && len > 0)
        e.Comment = DecodeZipText(QByteArray(c, int(len)));
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za_, zip_uint64_t(index), 0, &opsys, &attributes) == 0) {
        e.OpSys = opsys;
        e.ExternalAttributes = attributes;
    }
    return e;
}

std::vector<TZipEntry> TZipReader::Entries() const
{
    std::vector<TZipEntry> list;
    const qint64 n = Count();
    list.reserve(size_t(n));
    // One unreadable entry makes Entry throw, and the whole list is given up.
    for (qint64 i = 0; i < n; ++i)
        list.push_back(Entry(i));
    return list;
}

// Streams one entry into out, which must be open for writing. Blocks are written as they are read,
// so after an exception out may hold a part of the entry.
void TZipReader::Extract(qint64 index, QIODevice& out, quint64 maxSize, const std::function<bool()>& cancelled) const
{
    const TZipEntry e = Entry(index);
    auto damaged = [&](const QString& why) {
        return EZipError(QStringLiteral("Položka %1 je poškozená: %2").arg(e.Name, why));
    };
    if (e.Encrypted)
        throw EZipError(QStringLiteral("Položka %1 je zašifrovaná.").arg(e.Name));
    zip_file_t* zf = zip_fopen_index(za_, zip_uint64_t(index), 0);
    if (!zf)
        throw damaged(ArchiveError(za_));
    // Closes the entry on every way out, including the exceptions thrown in the loop.
    struct TClose {
        zip_file_t* f;
        ~TClose() { zip_fclose(f); }
    } closer{zf};
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    quint64 done = 0;
    for (;;) {
        // Asked before each block of at most 64 KiB, so a long entry can be stopped midway.
        if (cancelled && cancelled())
            throw EZipCancelled();
        const zip_int64_t n = zip_fread(zf, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0)
            throw damaged(ErrorText(zip_file_get_error(zf)));
        if (n == 0)
            break;
        done += quint64(n);
        // Checked before the write, so nothing beyond either limit reaches out. With maxSize
        // 100,000 and full blocks, the first 65,536 bytes are written and the second block,
        // reaching 131,072, is refused.
        if (done > maxSize || done > e.Size)
            throw damaged(QStringLiteral("obsahuje více dat, než udává"));
        if (out.write(buffer.constData(), n) != n) {
            // Only a file device can name the cause of a failed write; other devices get a general
            // text.
            auto* device = qobject_cast<QFileDevice*>(&out);
            throw EZipError(QStringLiteral("Položku %1 nelze zapsat: %2.")
                                .arg(e.Name, device ? error::FileFault(*device) : QStringLiteral("chyba při zápisu")));
        }
    }
    // The loop has ruled out too much data; this catches an entry that ended early.
    if (done != e.Size)
        throw damaged(QStringLiteral("obsahuje méně dat, než udává"));
}

QByteArray TZipReader::ReadAll(qint64 index, quint64 maxSize) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // maxSize bounds the memory the result can take; if Extract throws, the bytes gathered so far
    // are dropped.
    Extract(index, buffer, maxSize);
    return bytes;
}

} // namespace orbela::zip
