#pragma once
// Errors of the reader of the older database files. Each carries the text the
// program shows or logs as it stands.

#include <QString>
#include <stdexcept>

namespace orbela::data {

class EBrixError : public std::runtime_error {
public:
    explicit EBrixError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }
private:
    QString message_;
};

// A data or memo file that cannot be opened, or whose size does not match its
// header: "Soubor nenalezen", "Soubor nelze otevřít", "Datový soubor je
// porušen", each followed by a line break and the path.
class EFileError : public EBrixError {
public:
    using EBrixError::EBrixError;
};

// A read that failed or that damaged data would send astray (a memo link out
// of its file, a loop of links). The import's per-table runner catches it.
class EInOutError : public EBrixError {
public:
    using EBrixError::EBrixError;
};

// A field that cannot be created ("Vadná délka položky F").
class EBrixFieldError : public EBrixError {
public:
    using EBrixError::EBrixError;
};

// A table of an older installation that cannot be read as the import catalog
// describes it: no catalog entry, no layout, an unusable layout row.
class EBrixDataError : public EBrixError {
public:
    using EBrixError::EBrixError;
};

// A broken assumption of the reader's own code, named with its unit.
class EBrixAssertion : public EBrixError {
public:
    explicit EBrixAssertion(const QString& message)
        : EBrixError(message + QStringLiteral(" (QGBrixData)")), text_(message) {}
    // The text without the unit.
    const QString& Text() const { return text_; }
    static QString Unit() { return QStringLiteral("QGBrixData"); }
private:
    QString text_;
};

} // namespace orbela::data
