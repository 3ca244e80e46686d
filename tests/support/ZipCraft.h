#pragma once
// Archives made by hand for tests: any entry name (as raw bytes), any Unix
// mode, encrypted entries, a comment in any code page; and patches of the
// sizes and CRC an archive declares.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <vector>

namespace orbela::test {

struct TCraftEntry {
    QByteArray Name;
    QByteArray Data;
    unsigned Mode = S_IFREG | 0644;
    bool Encrypt = false;
};

// Writes the entries (deflated) and the comment's bytes as they are.
inline void CraftZip(const QString& path, const std::vector<TCraftEntry>& entries, const QByteArray& comment = {})
{
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr) << code;
    for (const TCraftEntry& e : entries) {
        zip_source_t* src = zip_source_buffer(za, e.Data.constData(), zip_uint64_t(e.Data.size()), 0);
        const zip_int64_t i = zip_file_add(za, e.Name.constData(), src, ZIP_FL_ENC_RAW);
        ASSERT_GE(i, 0) << zip_strerror(za);
        zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, zip_uint32_t(e.Mode) << 16);
        if (e.Encrypt) {
            ASSERT_EQ(zip_file_set_encryption(za, zip_uint64_t(i), ZIP_EM_TRAD_PKWARE, "tajne"), 0) << zip_strerror(za);
        }
    }
    // libzip takes only UTF-8 or ASCII comments: a placeholder of the same
    // length is written, then replaced by the bytes (the comment ends the file).
    const QByteArray placeholder(comment.size(), 'x');
    if (!comment.isEmpty())
        zip_set_archive_comment(za, placeholder.constData(), zip_uint16_t(placeholder.size()));
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
    if (!comment.isEmpty()) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() - comment.size());
        f.write(comment);
    }
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Overwrites a 32-bit field of the first entry in both its local header and
// its central directory record: "crc", "size" (uncompressed).
inline void PatchFirstEntry(const QString& path, const char* field, quint32 value)
{
    QByteArray b = ReadBytes(path);
    const bool crc = QByteArray(field) == "crc";
    auto put = [&](qsizetype at) {
        for (int k = 0; k < 4; ++k)
            b[at + k] = char((value >> (8 * k)) & 0xFF);
    };
    const qsizetype local = b.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype central = b.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GE(local, 0);
    ASSERT_GE(central, 0);
    put(local + (crc ? 14 : 22));
    put(central + (crc ? 16 : 24));
    WriteBytes(path, b);
}

} // namespace orbela::test
