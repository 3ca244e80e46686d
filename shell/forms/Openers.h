#pragma once
// Openers of the agenda windows and code lists, their dispatch by class name
// and the reopening of the last run's windows at start.
//
// Every opener brings its window to the front when it is open (restoring it
// when minimised) and creates it otherwise, through the window registry
// (FormRegistry.h); it answers whether the window was open already. A window
// the logged-in user may not open (UserMayOpen) is refused with the missing
// right's box, and the opener answers false; the reopening at start leaves it
// closed without a word. A window
// whose class has not registered yet is neither shown nor created: its opener
// answers false.
//
// The dispatchers take class names from shared data (the field dictionary's
// code lists, stored check messages): only the names of their fixed tables
// open, compared without regard to case. Document windows, the firm settings
// and the tax offices list are deliberately in no table.

#include "lib/utils/DateUtils.h"

#include <QList>
#include <QString>
#include <functional>

class QObject;

namespace orbela::ini {
class TIniFile;
}
namespace orbela::lib {
class TInterfaceToMarkedRows;
}

namespace orbela::shell {

class TRootForm;

// --- firm agenda windows (busy cursor while they open) ----------------------------------------
bool OpenFirmaNastaveni();
bool OpenLAdresy();
bool OpenLFirmaUct();
bool OpenLDoklRady();
bool OpenLDruhy();
bool OpenLMeny();
bool OpenLPZ();
bool OpenLSDph();
bool OpenLDph(); // the VAT groups window, as OpenLSDph
bool OpenLStred();
bool OpenLVykony();
bool OpenLZakazky();
bool OpenLRozvrh();
bool OpenLSloupce();
bool OpenLAlgoritmy();
bool OpenLTridy();
bool OpenLPokladna();
bool OpenLIntDokl();
bool OpenLBanka();
bool OpenLPrevPrik();
bool OpenLCeny();
bool OpenLCenik();
bool OpenLVydaneDokl();
bool OpenLPrijateDokl();

// --- program-wide code lists (no busy cursor) --------------------------------------------------
bool OpenGTexty();
bool OpenGKalendar();
bool OpenGObce();
bool OpenGBanky();
bool OpenGPravFrm();
bool OpenGFinUrad();
bool OpenGLogStanice();

// --- single-entry books (busy cursor) -------------------------------------------------------
bool OpenCDenik();
bool OpenCUzavOp();

// --- office: the vehicle log book (busy cursor, except the meter readings) ---------------------
bool OpenKJizdy();
bool OpenKAuta();
bool OpenKCesty();
bool OpenKTypySpotreb();
bool OpenKSpotreby();

// The check-messages window (no busy cursor).
bool ELsysMsgOpen();

// The program map, the report manager and the users manager (no busy cursor).
bool OpenGrMapa();
bool OpenSestavy();
bool OpenUzivatele();

// --- dispatch by class name -------------------------------------------------------------------
// Each answers the window of the class after the call (nullptr while it is not
// open). Known tells whether the name is in the table of this group or of the
// group it falls back to; WasOpen is set only when open is true and the window
// was open already; with open false no window is created. A group that does
// not know the name falls back (and the fallback sets WasOpen and Known anew):
// the firm group to the program-wide one, the single-entry and the office
// groups to the firm group; the program-wide group answers nullptr.
QObject* OpenLFormByClassName(const QString& className, bool& wasOpen, bool open, bool& known);
QObject* OpenGFormByClassName(const QString& className, bool& wasOpen, bool open, bool& known);
QObject* OpenCFormByClassName(const QString& className, bool& wasOpen, bool open, bool& known);
QObject* OpenKFormByClassName(const QString& className, bool& wasOpen, bool open, bool& known);
// Over all groups: firm, program-wide, single-entry, office; the first window
// found is the answer, and WasOpen and Known are what the last dispatcher that
// ran left in them.
QObject* OpenFormByClassName(const QString& className, bool& wasOpen, bool open, bool& known);

// --- reopening at start ----------------------------------------------------------------------
// Reopens the window of className (through its registered creator) when the
// user ini's "StartUp" key of that name is true, unless a firm is required and
// none is open or the window is open already. Answers whether it was created.
bool RestoreStartUpForm(const ini::TIniFile& ini, const QString& className, bool firmRequired);
// The firm agenda windows, in their order; the received invoices, internal
// documents, price formation and firm bank accounts stay closed although
// their keys are written at exit.
void RestoreLForms(const ini::TIniFile& ini);
// The program-wide lists, also without a firm.
void RestoreGForms(const ini::TIniFile& ini);
void RestoreCForms(const ini::TIniFile& ini);
void RestoreKForms(const ini::TIniFile& ini);
void RestoreLsysMsg(const ini::TIniFile& ini);

// What the reopening needs of the windows: the screen's list of windows (in
// order of creation) and an immediate repaint of a window. Unassigned: no
// list, no repaint.
struct TRestoreHooks {
    std::function<QList<TRootForm*>()> ScreenForms;
    std::function<void(QObject* form)> Repaint;
};
TRestoreHooks& RestoreHooks();

// The windows of the last run, in the start's order: the program map and the
// managers; with a firm open the firm settings, the firm manager's list
// refreshed, the firm, check-messages, single-entry and office windows; the
// program-wide lists; the views manager; then the window that was active
// ("StartUp"/"Active", exact class name) comes to the front, and a reminder
// due today opens the calendar on it. The data modules read their settings
// from the same ini before this (the start-up's own step).
void RestoreStartUpWindows(const ini::TIniFile& ini);

// The firm manager, when open, reads the firm list again (after firms were
// registered, renamed or restored elsewhere).
void RefreshFirmList();

// A window whose main grid marks rows (the calendar): its grid's adapter.
class IMarkedRowsWindow {
public:
    virtual ~IMarkedRowsWindow() = default;
    virtual lib::TInterfaceToMarkedRows* GridMarkedRows() = 0;
};

// Opens the calendar; when a row of date has its reminder set, the calendar
// table stands on the first such row and its mark in the calendar's grid is
// toggled. Answers whether there is such a row.
bool ShowKalendarReminders(lib::TDateTime date);

} // namespace orbela::shell
