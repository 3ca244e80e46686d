#pragma once
// The one place that words a failure for the user. The system, the storage
// engine and the libraries speak English and name their own internals
// (temporary files, attachment aliases); the user reads the true cause in
// Czech, and the message around it names the user's own file or archive.
// Their own words go to the log only.
//
// A cause is a fragment ("na disku není dost místa"): lower case, no full
// stop, to follow "Soubor X nelze zapsat: ". Sentence() makes it a sentence.
//
// The ...Cause functions only word a code; the ...Fault functions also write
// the system's or library's own text to the log, with the file it concerns.

#include <QString>

#include <cerrno>

class QFileDevice;
class QProcess;
class QXmlStreamReader;
struct sqlite3;
struct zip_error;

namespace orbela::error {

// The cause as a sentence of its own: a capital letter and a full stop.
QString Sentence(const QString& cause);

// An error number of the system (errno).
QString SystemCause(int err);
// Whether the error number has a cause of its own (not the general text).
bool HasSystemCause(int err);

// A storage engine's result code (extended codes too). A failing open or
// read/write says the system's cause where the engine met one.
QString EngineCause(int rc, int systemErrno = 0);
// The code whose wording a result stands for: a failing open or write whose
// system cause is a read-only medium, a refused access or a full disk is
// worded as the engine's own read-only or full code.
int EngineReason(int rc, int systemErrno);
// The sentence of a data session's failing statement. engineMessage is the
// engine's own text: read only where it carries the user's words (a trigger's
// RAISE) or a name the user knows (a missing table).
QString EngineMessage(int rc, int systemErrno, const QString& engineMessage);
// The table an engine's text says is missing, without its attachment's
// alias; empty when the text says something else.
QString MissingTable(const QString& engineMessage);

// A failing statement of the user's own SQL (a report's query): its mistake
// in Czech with the names it wrote (a column, a table, the word where it went
// wrong); other failures as EngineCause.
QString SqlCause(int rc, const QString& engineMessage);

// An error of the zip library (ZIP_ER_...); systemErrno is the system's cause
// it reports with it, 0 none.
QString ZipCause(int zipCode, int systemErrno = 0);

// An error of the spreadsheet writer (lxw_error); systemErrno is errno after
// the failing call, for the errors that come from creating or writing a file.
QString XlsxCause(int lxwError, int systemErrno = 0);

// A file's error kind (QFileDevice::FileError); systemErrno is errno right
// after the failing call, which says more than the kind where it is known.
QString FileCause(int fileError, int systemErrno = 0);

// An error of the XML reader (QXmlStreamReader::Error).
QString XmlCause(int xmlError);
// An error of a started program (QProcess::ProcessError).
QString ProcessCause(int processError);
// An error of the image reader (QImageReader::ImageReaderError: UnknownError
// 0, FileNotFoundError 1, DeviceError 2, UnsupportedFormatError 3,
// InvalidDataError 4), by its number: this place links QtCore only.
QString ImageCause(int imageReaderError);

// --- with the log -------------------------------------------------------

// errno after a failing call about subject (a file or folder).
QString SystemFault(int err, const QString& subject);
// A file device after its failing call. err is read at the call: errno then
// still holds the system's cause.
QString FileFault(const QFileDevice& file, int err = errno);
// A storage engine's failing call on connection db (may be null) about subject.
QString EngineFault(sqlite3* db, int rc, const QString& subject);
// A failing statement of the user's own SQL on connection db.
QString SqlFault(sqlite3* db, int rc, const QString& sql);
// The zip library's error about subject.
QString ZipFault(zip_error* error, const QString& subject);
// The spreadsheet writer's error about subject. err is read at the call.
QString XlsxFault(int lxwError, const QString& subject, int err = errno);
// The XML reader's error.
QString XmlFault(const QXmlStreamReader& reader);
// A started program's error.
QString ProcessFault(const QProcess& process);

} // namespace orbela::error
