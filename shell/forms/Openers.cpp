/*
 * Opens, finds and reopens windows by class name, with the window registry holding the instances.
 * The named openers all end in OpenForm, which checks the user's right, then raises the live
 * window or has the registry create one. The dispatchers search fixed tables for a name from
 * outside and call the matching opener, passing unknown names on to a broader group. The reopening
 * at start bypasses the openers: it reads the ini flags and calls the registry itself, so a
 * refused window stays closed without a message.
 */
#include "shell/forms/Openers.h"
#include "data/global/Modules.h"
#include "data/global/TdmG.h"
#include "lib/sys/FSysUtils.h"
#include "lib/table/MarkedRows.h"
#include "platform/ini/IniFile.h"
#include "shell/forms/FormRegistry.h"
#include "shell/startup/ProgramData.h"
#include "shell/user/UserRights.h"

#include <optional>

namespace orbela::shell {

namespace {

// Brings the window of the class to the front when it is open, else creates it.
bool OpenForm(const QString& className, bool busyCursor)
{
    // A window the user may not read says so instead of opening.
    if (!UserMayOpen(className)) {
        // UserMayOpen only answers; this call is what tells the user which right is missing.
        CheckUserRight(RightToOpen(className));
        return false;
    }
    // Declared outside the condition so that the cursor lasts until the function ends, also when
    // the creator throws.
    std::optional<sys::TWaitCursor> busy;
    if (busyCursor)
        busy.emplace();
    TFormRegistry& registry = FormRegistry();
    // An instance that is not a TRootForm still counts as open: it is left where it is and the
    // answer is true, so no second one is created.
    if (registry.Instance(className)) {
        if (TRootForm* form = registry.Form(className))
            form->RestoreOrBringToFront();
        return true;
    }
    registry.Create(className);
    return false;
}

bool OpenL(const char* className)
{
    return OpenForm(QLatin1String(className), true);
}

bool OpenG(const char* className)
{
    return OpenForm(QLatin1String(className), false);
}

// ClassName has to be the very name that Opener opens, because Dispatch looks the window up under
// it after the call.
struct TDispatchEntry {
    const char* ClassName;
    bool (*Opener)();
};

// The firm group also holds the texts list, with its program-wide opener.
const TDispatchEntry kLTable[] = {
    {"TfmLAdresy", OpenLAdresy},     {"TfmLDoklRady", OpenLDoklRady}, {"TfmLDruhy", OpenLDruhy},
    {"TfmLMeny", OpenLMeny},         {"TfmLPZ", OpenLPZ},             {"TfmLSDph", OpenLSDph},
    {"TfmLStred", OpenLStred},       {"TfmLVykony", OpenLVykony},     {"TfmLZakazky", OpenLZakazky},
    {"TfmGTexty", OpenGTexty},       {"TfmLRozvrh", OpenLRozvrh},     {"TfmLSloupce", OpenLSloupce},
    {"TfmLAlgoritmy", OpenLAlgoritmy}, {"TfmLTridy", OpenLTridy},     {"TfmLCeny", OpenLCeny},
    {"TfmLFirmaUct", OpenLFirmaUct},
};
// The tax offices list has an opener but is not reachable by name.
const TDispatchEntry kGTable[] = {
    {"TfmGObce", OpenGObce},   {"TfmGTexty", OpenGTexty},       {"TfmGKalendar", OpenGKalendar},
    {"TfmGBanky", OpenGBanky}, {"TfmGPravFrm", OpenGPravFrm}, {"TfmGLogStanice", OpenGLogStanice},
};
// The other window of this group, TfmCUzavOp, has an opener but no row here, so its name stays
// unknown to the dispatchers.
const TDispatchEntry kCTable[] = {
    {"TfmCDenik", OpenCDenik},
};
const TDispatchEntry kKTable[] = {
    {"TfmKAuta", OpenKAuta},
    {"TfmKTypySpotreb", OpenKTypySpotreb},
    {"TfmKcesty", OpenKCesty},
};

using TDispatcher = QObject* (*)(const QString&, bool&, bool, bool&);

// N is taken from the array itself, so a new row needs no count changed. A null fallback ends the
// chain.
template <size_t N>
QObject* Dispatch(const TDispatchEntry (&table)[N], TDispatcher fallback, const QString& className, bool& wasOpen,
                  bool open, bool& known)
{
    wasOpen = false;
    known = true;
    for (const TDispatchEntry& entry : table) {
        const QString name = QLatin1String(entry.ClassName);
        // The registry compares names exactly, so the table's spelling is used from here on:
        // "tfmgobce" matches the row "TfmGObce" and the instance is looked up as "TfmGObce".
        if (className.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (open)
            wasOpen = entry.Opener();
        // The instance is read after the opener has run, so a window just created is returned too.
        // The result is null when open is false and the window is closed, or when the opener was
        // refused; known stays true in both cases.
        return FormRegistry().Instance(name);
    }
    known = false;
    // The fallback starts by setting both flags anew, so "TfmGBanky" asked of the firm group
    // leaves here as unknown and comes back as known from the program-wide table.
    return fallback ? fallback(className, wasOpen, open, known) : nullptr;
}

void RestoreAll(const ini::TIniFile& ini, std::initializer_list<const char*> classes, bool firmRequired)
{
    for (const char* className : classes)
        RestoreStartUpForm(ini, QLatin1String(className), firmRequired);
}

// A window that comes back with its contents painted at once.
void RestoreRepainted(const ini::TIniFile& ini, const char* className, bool firmRequired)
{
    // The repaint is asked for only when this call created the window; one that was open before is
    // left alone.
    if (RestoreStartUpForm(ini, QLatin1String(className), firmRequired) && RestoreHooks().Repaint)
        RestoreHooks().Repaint(FormRegistry().Instance(QLatin1String(className)));
}

} // namespace

// --- openers -------------------------------------------------------------------------------------

bool OpenFirmaNastaveni() { return OpenL("TfmFirmaNastaveni"); }
bool OpenLAdresy() { return OpenL("TfmLAdresy"); }
bool OpenLFirmaUct() { return OpenL("TfmLFirmaUct"); }
bool OpenLDoklRady() { return OpenL("TfmLDoklRady"); }
bool OpenLDruhy() { return OpenL("TfmLDruhy"); }
bool OpenLMeny() { return OpenL("TfmLMeny"); }
bool OpenLPZ() { return OpenL("TfmLPZ"); }
bool OpenLSDph() { return OpenL("TfmLSDph"); }
// Shares its window with OpenLSDph: when either has opened it, the other finds it open and answers
// true.
bool OpenLDph() { return OpenL("TfmLSDph"); }
bool OpenLStred() { return OpenL("TfmLStred"); }
bool OpenLVykony() { return OpenL("TfmLVykony"); }
bool OpenLZakazky() { return OpenL("TfmLZakazky"); }
bool OpenLRozvrh() { return OpenL("TfmLRozvrh"); }
bool OpenLSloupce() { return OpenL("TfmLSloupce"); }
bool OpenLAlgoritmy() { return OpenL("TfmLAlgoritmy"); }
bool OpenLTridy() { return OpenL("TfmLTridy"); }
bool OpenLPokladna() { return OpenL("TfmLPokladna"); }
bool OpenLIntDokl() { return OpenL("TfmLIntDokl"); }
bool OpenLBanka() { return OpenL("TfmLBanka"); }
bool OpenLPrevPrik() { return OpenL("TfmLPrevPrik"); }
bool OpenLCeny() { return OpenL("TfmLCeny"); }
bool OpenLCenik() { return OpenL("TfmLCenik"); }
bool OpenLVydaneDokl() { return OpenL("TfmLVydaneDokl"); }
bool OpenLPrijateDokl() { return OpenL("TfmLPrijateDokl"); }

bool OpenGTexty() { return OpenG("TfmGTexty"); }
bool OpenGKalendar() { return OpenG("TfmGKalendar"); }
bool OpenGObce() { return OpenG("TfmGObce"); }
bool OpenGBanky() { return OpenG("TfmGBanky"); }
bool OpenGPravFrm() { return OpenG("TfmGPravFrm"); }
bool OpenGFinUrad() { return OpenG("TfmGFinUrad"); }
bool OpenGLogStanice() { return OpenG("TfmGLogStanice"); }

bool OpenCDenik() { return OpenL("TfmCDenik"); }
bool OpenCUzavOp() { return OpenL("TfmCUzavOp"); }

bool OpenKJizdy() { return OpenL("TfmKJizdy"); }
bool OpenKAuta() { return OpenL("TfmKAuta"); }
// The lower-case c belongs to the name. The registry compares exactly, so the opener, the table
// row and the reopening list must all spell it this way.
bool OpenKCesty() { return OpenL("TfmKcesty"); }
bool OpenKTypySpotreb() { return OpenL("TfmKTypySpotreb"); }
bool OpenKSpotreby() { return OpenG("TfmKSpotreby"); }

bool ELsysMsgOpen() { return OpenG("TfmLsysMsg"); }

bool OpenGrMapa() { return OpenG("TfmGrMapa"); }
bool OpenSestavy() { return OpenG("TfmSestavy"); }
bool OpenUzivatele() { return OpenG("TfmUzivatele"); }

// --- dispatch ------------------------------------------------------------------------------------

QObject* OpenGFormByClassName(const QString& className, bool& wasOpen, bool open, bool& known)
{
    return Dispatch(kGTable, nullptr, className, wasOpen, open, known);
}

QObject* OpenLFormByClassName(const QString& className, bool& wasOpen, bool open, bool& known)
{
    return Dispatch(kLTable, OpenGFormByClassName, className, wasOpen, open, known);
}

QObject* OpenCFormByClassName(const QString& className, bool& wasOpen, bool open, bool& known)
{
    // The chain is two steps long: a name missing here goes to the firm group and from there to
    // the program-wide one.
    return Dispatch(kCTable, OpenLFormByClassName, className, wasOpen, open, known);
}

QObject* OpenKFormByClassName(const QString& className, bool& wasOpen, bool open, bool& known)
{
    return Dispatch(kKTable, OpenLFormByClassName, className, wasOpen, open, known);
}

QObject* OpenFormByClassName(const QString& className, bool& wasOpen, bool open, bool& known)
{
    // The search ends at the first window, not at the first known name. For "TfmCDenik" with open
    // true, the firm and program-wide groups miss, then the single-entry group opens it and its
    // window is returned with known true.
    for (TDispatcher dispatcher :
         {OpenLFormByClassName, OpenGFormByClassName, OpenCFormByClassName, OpenKFormByClassName})
        if (QObject* form = dispatcher(className, wasOpen, open, known))
            return form;
    return nullptr;
}

// --- reopening at start ------------------------------------------------------------------------

bool RestoreStartUpForm(const ini::TIniFile& ini, const QString& className, bool firmRequired)
{
    if (firmRequired && !IsFirmaOpen())
        return false;
    // Testing the instance first keeps Create from building a second window over a live one.
    // UserMayOpen is used without CheckUserRight, so no message appears during the start.
    if (FormRegistry().Instance(className) || !UserMayOpen(className))
        return false;
    // The class name itself is the key, and a missing key counts as closed.
    if (!ini.ReadBool(QStringLiteral("StartUp"), className, false))
        return false;
    return FormRegistry().Create(className) != nullptr;
}

void RestoreLForms(const ini::TIniFile& ini)
{
    // The list order is the order of creation, which is also the order in which ScreenForms lists
    // the windows.
    RestoreAll(ini,
               {"TfmLDoklRady", "TfmLDruhy", "TfmLMeny", "TfmLPZ", "TfmLSDph", "TfmLStred", "TfmLVykony",
                "TfmLZakazky", "TfmLRozvrh", "TfmLSloupce", "TfmLAlgoritmy", "TfmLTridy", "TfmLCenik",
                "TfmLVydaneDokl", "TfmLAdresy", "TfmLPokladna", "TfmLBanka", "TfmLPrevPrik"},
               true);
}

void RestoreGForms(const ini::TIniFile& ini)
{
    RestoreAll(ini,
               {"TfmGTexty", "TfmGKalendar", "TfmGObce", "TfmGBanky", "TfmGPravFrm", "TfmGFinUrad",
                "TfmGLogStanice"},
               false);
}

void RestoreCForms(const ini::TIniFile& ini)
{
    RestoreAll(ini, {"TfmCDenik", "TfmCUzavOp"}, true);
}

void RestoreKForms(const ini::TIniFile& ini)
{
    RestoreAll(ini, {"TfmKAuta", "TfmKJizdy", "TfmKTypySpotreb", "TfmKSpotreby", "TfmKcesty"}, true);
}

void RestoreLsysMsg(const ini::TIniFile& ini)
{
    RestoreStartUpForm(ini, QStringLiteral("TfmLsysMsg"), true);
}

TRestoreHooks& RestoreHooks()
{
    // One set of hooks for the whole program, handed out by reference. They have to be assigned
    // before RestoreStartUpWindows runs, or it skips the repaints and the activation.
    static TRestoreHooks hooks;
    return hooks;
}

void RefreshFirmList()
{
    // Form answers null while the firm manager is closed, and then there is nothing to refresh.
    if (TRootForm* firms = FormRegistry().Form(QStringLiteral("TfmFirmy")))
        firms->RefreshList();
}

void RestoreStartUpWindows(const ini::TIniFile& ini)
{
    RestoreStartUpForm(ini, QStringLiteral("TfmGrMapa"), false);
    RestoreRepainted(ini, "TfmFirmy", false);
    RestoreRepainted(ini, "TfmUzivatele", false);
    RestoreRepainted(ini, "TfmSestavy", false);
    if (IsFirmaOpen()) {
        RestoreRepainted(ini, "TfmFirmaNastaveni", true);
        // Works on the firm manager reopened a few steps earlier, so it has to come after that
        // step.
        RefreshFirmList();
        RestoreLForms(ini);
        RestoreLsysMsg(ini);
        RestoreCForms(ini);
        RestoreKForms(ini);
    }
    RestoreGForms(ini);
    // Needs a firm but stands outside the block above to come after the program-wide lists; the
    // true flag makes the check instead.
    RestoreRepainted(ini, "TfmPohledy", true);

    // Read and applied after all the reopening, since a window created later could cover the
    // active one.
    const QString active = ini.ReadString(QStringLiteral("StartUp"), QStringLiteral("Active"), QString());
    if (RestoreHooks().ScreenForms)
        for (TRootForm* form : RestoreHooks().ScreenForms())
            if (form->ClassName() == active) {
                form->RestoreOrBringToFront();
                break;
            }

    const lib::TDateTime today = lib::Today();
    // Asked here first because ShowKalendarReminders opens the calendar whether or not a reminder
    // is due. Being last, it puts the calendar in front of the window activated above.
    if (data::dmG && data::dmG->HasKalendarAlert(today))
        ShowKalendarReminders(today);
}

bool ShowKalendarReminders(lib::TDateTime date)
{
    OpenGKalendar();
    // Asked after the opening because the search also places the calendar table on the reminder's
    // row, and ToggleCurrent below acts on the current row.
    const bool alert = data::dmG && data::dmG->HasKalendarAlert(date);
    // IMarkedRowsWindow is no QObject, so the cast goes across to another base of the window and
    // needs dynamic_cast. When the calendar did not open, the cast gives null and the answer still
    // tells whether a reminder is due.
    if (alert)
        if (auto* calendar = dynamic_cast<IMarkedRowsWindow*>(FormRegistry().Instance(QStringLiteral("TfmGKalendar"))))
            if (lib::TInterfaceToMarkedRows* marks = calendar->GridMarkedRows())
                marks->ToggleCurrent();
    return alert;
}

} // namespace orbela::shell
