#pragma once
// Preparing data folders from nothing: the program-wide tables of a data root,
// the module folders of a firm with their tables, and the new-firm template
// folders installed beside the program. Used by the orbela-setup tool and by
// tests that need a data root. Each function opens its own short database
// session and leaves nothing open.
//
// Each returns false with a Czech message in *error when something fails; the
// tables already created stay (running it again repairs and completes them).

#include "data/schema/FirmLists.h"
#include "data/schema/TableCreation.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace orbela::schema {

// Module folders of one firm root, relative to it: "LDATA/L", "LDATA/S",
// "CDATA/L", "CDATA/S", "KData/L", "KData/S" (the local folders of the
// single-entry books and the office hold no tables but are connected).
QStringList FirmModuleFolders();

// Creates (or repairs) the tables of one group in a folder, creating the folder.
bool CreateGroupTables(const QString& folder, TableGroup group, QString* error,
                       const ProgressCallback& progress = {});

// The data root's folder layout and all program-wide tables: DATAPRG/GDATA/L
// and DATAPRG/GDATA/S.
bool SetupDataRoot(const QString& dataRoot, QString* error, const ProgressCallback& progress = {});

// The delivered field dictionary's rows that the data root's program data
// lack (FieldDictionary.h); the rows it has stay as they are. The program's
// installation runs it after SetupDataRoot.
bool CompleteDeliveredDictionary(const QString& dataRoot, QString* error);

// The delivered program-wide lists (DeliveredLists.h), every "*.txt" of
// sourceFolder, loaded into the data root's program data: the rows whose key a
// table lacks are added, the rows it has stay as they are. Without the folder
// there is nothing to load. The program's installation runs it after
// SetupDataRoot.
bool CompleteDeliveredLists(const QString& dataRoot, const QString& sourceFolder, QString* error);

// Replaces the import catalog's rows ("GZieTbls.DB", "GZieFlds.DB" of the
// program data) with the text tables GZieTbls and GZieFlds of sourceFolder,
// both or neither. Without the files there is nothing to load.
bool LoadDeliveredImportCatalog(const QString& dataRoot, const QString& sourceFolder, QString* error);

// The module folders of a firm root with all their tables (LL, LS, CS, KS).
bool SetupFirmRoot(const QString& firmRoot, QString* error, const ProgressCallback& progress = {});

// A firm folder DATA/<folderName> under the data root with all its tables (not
// registered as a firm). folderName must be one folder name. Returns the firm
// root in *firmRoot when given.
bool SetupEmptyFirm(const QString& dataRoot, const QString& folderName, QString* error,
                    QString* firmRoot = nullptr);

// Adds the lists' missing rows to the tables of a firm root, each list into
// the folder of its group; a row whose key a table has already stays as it is.
bool WriteFirmLists(const QString& firmRoot, const std::vector<TFirmList>& lists, QString* error);
// The lists a firm of the kind starts with (FirmStartLists), written so.
bool WriteFirmStartLists(const QString& firmRoot, const QString& kind, QString* error);

// The new-firm template folders under programDir, made anew: DATAPRG/OBRAZY/
// NOVA/SPOLECNE (common to every firm) holds every firm table with the common
// lists (FirmLists.h); NOVA/JU, NOVA/PU and NOVA/DU (by organisation type)
// hold only the tables whose lists the type has of its own, with those lists,
// as the new-firm wizard copies a type's template over the common one (each of
// its tables replaces the common one whole). Each folder is built under
// another name and put into place whole.
bool GenerateNewFirmTemplates(const QString& programDir, QString* error);
// The same when the templates under programDir are not those the lists make
// (missing, made empty by an older program, or of other lists); templates as
// the lists make them are left alone.
bool EnsureNewFirmTemplates(const QString& programDir, QString* error);
// Relative to the program folder, as the folder functions name them.
QStringList NewFirmTemplateFolders();

} // namespace orbela::schema
