#pragma once
// Every folder and ini file of the program, derived from two roots fixed once
// at start-up: the program folder (where the program file lies) and the data
// root (the first command-line argument). Paths use "/"; a root given with
// backslashes is normalised. The functions neither check nor create folders,
// except EnsureDataRootLayout and the per-process folders.

#include <QString>

namespace orbela::data {

// Fixes the roots: programDir (a trailing "/" is added) and the data root
// argument as typed (backslashes become "/"; no "/" is added, a relative root
// stays relative). An empty argument gives the default data root.
void InitPaths(const QString& programDir, const QString& dataRootArgument);
// Forgets the roots and the import log (program exit).
void FinalizePaths();
// Where the data live when no data root is given: "Orbela" in the user's data
// folder ($XDG_DATA_HOME, else ~/.local/share).
QString DefaultDataRoot();

QString ProgramDir();
QString DataRootDir();

// The database session's network folder ("NetFileDir" of the system ini), set
// by start-up; SharedDir answers it while SessionOpened is true.
void SetSessionNetDir(const QString& folder);
QString SessionNetDir();

// The session's private folder ("PrivateDir" of the system ini, default
// WorkDir), set by start-up and by a change of the shared folders; empty while
// none is set. This process's work files go to its own subfolder of it
// (SessionPrivateProcessDir, empty while none is set).
void SetSessionPrivateDir(const QString& folder);
QString SessionPrivateDir();
QString SessionPrivateProcessDir();

QString SharedDir();
QString DataDir();
// The firm folder name under DATA; empty when name is not one path component.
QString DataFileName(const QString& name);
QString DataPrgDir();
QString SharedDataPrgDir();
QString WorkDir();
QString ResourceDir();
QString MapDir();
QString OrderFormFile();  // empty when the document does not exist
QString SeznamFUFile();
QString SystemIniFile();
QString ReportsIniFile();
QString UserIniFileOf(const QString& userId);
// The logged-in user's ini: the user id is set by logon (empty: nobody).
void SetLoggedInUserId(const QString& userId);
QString LoggedInUserId();
QString UserIniFile();
// The plug-ins' folder: "PLUGIN" beside the program file, never under the data root.
QString PluginDir();
QString HelpDir();
QString UtilsDir();
QString ReportsDir();
QString TemplatesDir();
QString BackupDir();
QString CommonPicturesDir();
QString NewPicturesDir(const QString& orgType);
QString SamplePicturesDir(const QString& orgType);

// This process's own subfolders of the work folder and of the system's
// temporary folder ("<host>-<pid>"), so two processes, of one computer or of
// two stations sharing a data root, never meet in them.
QString ProcessFolderName();
QString ProcessWorkDir();
QString ProcessTempDir();

// Creates the data root's folder layout (DATA, DATAPRG with GDATA/L, GDATA/S,
// WORK and RESOURCE, PLUGIN, HELP, UTILS, Sestavy, Vzory). False with a Czech
// message in *error when a folder cannot be created.
bool EnsureDataRootLayout(const QString& dataRoot, QString* error);

// The import log: a text file under DATA that a running import appends to.
// StartImportLog refuses (false) a name that would leave DATA.
bool StartImportLog(const QString& name);
void ClearImportLog();
// Appends line and a line end when a log is set; nothing otherwise.
void AddImportLog(const QString& line);
QString ImportLogFile();

} // namespace orbela::data
