#pragma once
// Record templates of a data window: a record saved under a name and inserted
// again later as a new record.
//
// In the templates folder ("Vzory" of the data root) a window keeps its list
// file, <form key>.txt, one name a line, and one file per template, <form
// key><Name>.txt (the name with its first character upper-cased). Both are
// text in code page 1250 with CR LF line ends; a character the code page
// cannot hold is refused, never replaced; every write replaces its file
// atomically.
//
// A template's name becomes part of a file name, and the folder is writable
// by every user: a name that would leave the window's own files is refused
// ("Název vzoru nelze použít: <name>"), and a line of the list file that fails
// the same check is skipped and never used as a path. File names are found
// ignoring case (Czech case folding), as the names are compared: a name
// differing from a listed one only in case is that template.
//
// A window without a form key keeps no templates.

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace orbela::db {
class TDataSet;
class TField;
} // namespace orbela::db

namespace orbela::shell {

// A refused name, an unwritable text or a file error; the message is the
// program's Czech text.
class ETemplateError : public std::runtime_error {
public:
    explicit ETemplateError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }

private:
    QString message_;
};

class TRecordTemplates {
public:
    // folder: the templates folder; formKey: the window's form key.
    TRecordTemplates(QString folder, QString formKey);

    bool Enabled() const { return !formKey_.isEmpty(); }
    const QStringList& Names() const { return names_; }
    QString ListFileName() const;
    // The file of a listed name (found ignoring case), else the path it gets.
    QString TemplateFileName(const QString& name) const;

    // Names from the list file when it exists (bad and repeated lines skipped).
    void Load();
    // The list file written now: the names, or deleted when there are none.
    void WriteList() const;

    // The error text of a name that cannot be used, else empty: empty, not a
    // valid file name, not holdable in code page 1250, or a file name longer
    // than 255 bytes.
    QString CheckName(const QString& name) const;
    // The index of a name equal to name ignoring case, or -1.
    int IndexOf(const QString& name) const;

    // Stores text under name (added when not listed ignoring case) and writes
    // the list file at once. Raises ETemplateError.
    void Save(const QString& name, const QString& text);
    // Removes the name and deletes its file; the list file is written by
    // WriteList (at the window's end). An unknown name does nothing.
    void Delete(const QString& name);
    // The text of a listed template; raises ETemplateError when unreadable.
    QString Text(const QString& name) const;

private:
    QString FindFile(const QString& fileName) const;
    static void WriteFile(const QString& path, const QString& text);

    QString folder_;
    QString formKey_;
    QStringList names_;
};

// The caption of the template item at index (0-based): "&", the marker, ". "
// and the name; the marker is 1 to 9, from the tenth on the character 65 plus
// the position ("K" for the tenth).
QString TemplateMenuCaption(int index, const QString& name);

// A template's text of the dataset's current record: one line per field, in
// field order, the name, "=" and the field's text.
QString RecordTemplateText(db::TDataSet& dataSet);
// Inserts a record from template text: the dataset goes into insert state and
// every field that can be modified, is not calculated or looked up and whose
// name does not occur in keyFields (the primary index's field list, searched
// as text) takes the text of its line; a field without a line is emptied. The
// record stays in insert state.
void InsertTemplateText(db::TDataSet& dataSet, const QString& text, const QString& keyFields);
// The same with the fields the template leaves alone chosen by skip (asked
// for the fields that can be modified and are not calculated or looked up).
void InsertTemplateText(db::TDataSet& dataSet, const QString& text,
                        const std::function<bool(const db::TField& field)>& skip);

} // namespace orbela::shell
