#pragma once
// A small file system of its own for a test (tmpfs of a given size, mounted on
// a temporary folder): it can be filled to the last byte and freed again, or
// made read-only and writable again, under files the program holds. Mounting
// needs the right to mount; where it is missing the test is skipped.

#include "support/TempDir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <sys/mount.h>

namespace orbela::test {

class TSmallFileSystem {
public:
    explicit TSmallFileSystem(int kilobytes)
    {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        mounted_ = ::mount("orbela-test", QFile::encodeName(tmp_.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~TSmallFileSystem()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(tmp_.path()).constData(), MNT_DETACH);
    }
    TSmallFileSystem(const TSmallFileSystem&) = delete;
    TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;

    bool Mounted() const { return mounted_; }
    QString Path() const { return tmp_.path(); }
    QString File(const QString& name) const { return tmp_.file(name); }

    // Fills every free byte with a file of its own.
    void Fill()
    {
        QFile f(File(QStringLiteral(".filler")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size() && f.flush()) {
        }
        // The last bytes of a block that did not fit.
        for (const QByteArray byte(1, 'x'); f.write(byte) == 1 && f.flush();) {
        }
    }
    void Free() { QFile::remove(File(QStringLiteral(".filler"))); }

    // Remounts the file system read-only or writable.
    bool SetReadOnly(bool on)
    {
        const unsigned long flags = MS_REMOUNT | (on ? MS_RDONLY : 0);
        return ::mount("orbela-test", QFile::encodeName(tmp_.path()).constData(), "tmpfs", flags, nullptr) == 0;
    }

private:
    TempDir tmp_;
    bool mounted_ = false;
};

} // namespace orbela::test

// Skips the test where the system does not let it mount a file system.
#define ORBELA_NEED_SMALL_FS(fs)                                                                                   \
    if (!(fs).Mounted()) {                                                                                         \
        GTEST_SKIP() << "no right to mount a small file system";                                                   \
    }
