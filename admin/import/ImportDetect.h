#pragma once
// Finding older installations: the detection of an installation of each kind
// by its marker files, the volumes the search offers, and the search itself.
//
// An installation copied from DOS may name its files in any case: the files
// are looked up ignoring case, and a size compared is exact (a missing file
// counts as -1, which matches nothing).

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace orbela::admin {

// The kinds of older installations the data transfer takes firms from.
enum TImportKind : int {
    kImportOrbela98 = 0, // the older Windows tax-office version (not supported)
    kImportOrbela5x = 1, // the older DOS versions 5 and 6
    kImportRofa = 2,     // the other program, versions 98 and 99
};

// The folder with a trailing "/".
QString WithSlash(const QString& folder);

// The size of the folder's file of that name (found ignoring case); -1 when
// there is none.
qint64 ImportFileSize(const QString& folder, const QString& name);

bool IsOrbela5Dir(const QString& folder);  // "s.rdb", "orbela0.trg" of 560 bytes
bool IsOrbela6Dir(const QString& folder);  // "s.rdb", "orbela0.trg" of 561 bytes
bool IsOrbela5xDir(const QString& folder);
bool IsRofa98Dir(const QString& folder);   // "rofa98.rdb", "param3.000" of 1058 bytes
bool IsRofa99Dir(const QString& folder);   // "rofa99.rdb", "param3.000" of 1092 bytes
bool IsRofaDir(const QString& folder);
// The detection of the kind (kind 0 is never detected).
bool IsImportDir(int kind, const QString& folder);

// A mounted volume the search may walk.
struct TImportVolume {
    QString Root;  // its mount point, with a trailing "/"
    QString Label; // what the drive list shows
};

// Whether a file system type is a pseudo file system (proc, sysfs, tmpfs …)
// that holds no installation.
bool IsPseudoFileSystem(const QByteArray& type);
// The mounted volumes with real file systems, read-only ones included.
std::vector<TImportVolume> ImportVolumes();

// Walks the tree under root for the kind's marker file ("s.rdb" for kind 1,
// "rofa*.rdb" for kind 2, ignoring case) and answers the folders holding one
// that pass the kind's detection (each with a trailing "/", in the order
// found). The walk stays on root's volume, follows no symbolic link and skips
// folders it cannot read. goOn is asked before each folder: false ends the
// walk (the folders found so far are answered). markersFound, when given,
// gets the number of marker files met, installations or not.
QStringList FindInstallations(int kind, const QString& root, const std::function<bool()>& goOn,
                              int* markersFound = nullptr);

} // namespace orbela::admin
