#pragma once
#include <QString>
#include <QTemporaryDir>

namespace orbela::test {

// A temporary folder for one test, removed when the test ends. Tests that need
// a data root build it inside this folder, so parallel tests never meet.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
private:
    QTemporaryDir dir_;
};

} // namespace orbela::test
