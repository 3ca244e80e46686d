/*
 * Supplies the values that report templates call by name and registers them in the engine's
 * function library. Functions without arguments share one wrapper, which refuses arguments and
 * reads the value at each call, so a logon or a change of firm shows in later calls. Wrong
 * arguments come back as error values, and text results are cut to kMaxText characters. The two
 * ini functions also rebuild the list of files INIREAD may read before they return a path.
 */
#include "reports/defs/ReportFunctions.h"

#include "data/paths/Paths.h"
#include "ledger/modules/TdmL.h"
#include "ledger/rules/ReadBeside.h"
#include "lib/utils/AmountWords.h"
#include "platform/report/RpEnvironment.h"
#include "shell/startup/ProgramData.h"
#include "shell/user/User.h"

#ifndef ORBELA_VERSION_MAJOR
#error "The build gives the program's version (ORBELA_VERSION_MAJOR, _MINOR, _PATCH)."
#endif

namespace orbela::reports {

using report::TRpValue;

namespace {

constexpr int kMaxText = 255;
const QString kVendor = QStringLiteral("VOLKRAN software");

// The text results of the registered functions pass through here, so the length limit is kept in
// one place; error texts do not.
TRpValue Text(const QString& s)
{
    return TRpValue::Text(s.left(kMaxText));
}

// Reads the firm's record anew at each call. No open firm, no data module, no record or a reading
// fault all give the same empty text, so a caller cannot tell these cases apart.
QString FirmField(const QString& field)
{
    if (!shell::IsFirmaOpen() || !ledger::dmL)
        return QString();
    try {
        if (const auto firm = ledger::ReadFirst(ledger::dmL->taFirma()))
            return firm->AsString(field);
    } catch (const std::exception&) {
        // A firm whose settings cannot be read prints no name; the report still runs.
    }
    return QString();
}

} // namespace

void RegisterReportFunction(report::TRpFunction fn, const QString& name, const QString& description,
                            const QString& argCode, const QString& vendor)
{
    (void)report::TRpFunctionLibrary::Instance().RegisterFunction(name, std::move(fn), description, argCode, vendor);
}

TRpValue Psc6Value(const std::vector<TRpValue>& args)
{
    // A number is not converted: a postal code held as a number has to be turned into text by the
    // template, or the result is an error without a message.
    if (args.size() != 1 || args[0].GetType() != TRpValue::Type::Text)
        return TRpValue::Error(QString());
    const QString& s = args[0].AsText();
    // "11000" becomes "110 00". The cut is by position alone, so a text that already has its blank
    // gets a second one.
    return Text(s.left(3) + QLatin1Char(' ') + s.mid(3));
}

TRpValue CastkaSlovyValue(const std::vector<TRpValue>& args)
{
    // Whole and fractional numbers go to the same wording routine, while a Bool gives the plain
    // word "True" or "False". Text, other types and a wrong number of arguments fall through to
    // the error below.
    if (args.size() == 1) {
        switch (args[0].GetType()) {
        case TRpValue::Type::Int: return Text(lib::NumberInWords(static_cast<long double>(args[0].AsInt())));
        case TRpValue::Type::Double: return Text(lib::NumberInWords(static_cast<long double>(args[0].AsDouble())));
        case TRpValue::Type::Bool: return Text(args[0].AsBool() ? QStringLiteral("True") : QStringLiteral("False"));
        default: break;
        }
    }
    return TRpValue::Error(QStringLiteral("Chybný datový typ ve funkci CastkaSlovy"));
}

QString ProgramVersionText()
{
    return QStringLiteral("%1.%2.%3").arg(ORBELA_VERSION_MAJOR).arg(ORBELA_VERSION_MINOR).arg(ORBELA_VERSION_PATCH);
}

QString LoggedInUserName()
{
    return shell::CurrentUser.LoggedIn() ? shell::CurrentUser.DisplayName() : QString();
}

QString CurrentFirmName() { return FirmField(QStringLiteral("Nazev")); }
QString CurrentFirmType() { return FirmField(QStringLiteral("TypOrganizace")); }

QString ReportUserIniFile()
{
    return shell::CurrentUser.LoggedIn() ? data::UserIniFile() : QString();
}

void RefreshReportIniFiles()
{
    // With nobody logged in the second entry is an empty string.
    report::RpSetIniReadFiles({data::ReportsIniFile(), ReportUserIniFile()});
}

void RegisterReportFunctions()
{
    // Returns true when arguments were passed, so the wrapper below answers true with an error.
    const auto none = [](const std::vector<TRpValue>& args) { return !args.empty(); };
    const auto fixed = [none](std::function<QString()> text) {
        // text is held as a function and called at evaluation, not at registration; storing its
        // result here would freeze the user and firm of start-up.
        return [none, text](const std::vector<TRpValue>& args) {
            return none(args) ? TRpValue::Error(QString()) : Text(text());
        };
    };
    RegisterReportFunction(Psc6Value, QStringLiteral("PSC6"), QStringLiteral("PSC6(<S>)|Vloží mezeru do PSČ"),
                           QStringLiteral("7S"), QStringLiteral("cVOLKRANsw"));
    RegisterReportFunction(CastkaSlovyValue, QStringLiteral("CastkaSlovy"),
                           QStringLiteral("CastkaSlovy(<X>)|Převede číslo z rozsahu [1,999999] na vyjádření slovy"),
                           QStringLiteral("7N"), kVendor);
    RegisterReportFunction(fixed(ProgramVersionText), QStringLiteral("VerzeProgramu"),
                           QStringLiteral("VerzeProgramu|Vrací verzi programu"), QStringLiteral("7"), kVendor);
    RegisterReportFunction(fixed(LoggedInUserName), QStringLiteral("Uzivatel"),
                           QStringLiteral("Uzivatel|Vrací jméno přihlášeného uživatele"), QStringLiteral("7"), kVendor);
    RegisterReportFunction(fixed(CurrentFirmName), QStringLiteral("NastavenaFirma"),
                           QStringLiteral("NastavenaFirma|Vrací název zpracovávané firmy"), QStringLiteral("7"),
                           kVendor);
    RegisterReportFunction(fixed([] {
                               // The list is renewed before the path is returned, so a following
                               // INIREAD in the template finds this user's file already on it.
                               RefreshReportIniFiles();
                               return ReportUserIniFile();
                           }),
                           QStringLiteral("OrbelaUsrIni"),
                           QStringLiteral("OrbelaUsrIni|Vrací ini soubor s informacemi o uživatelském nastavení programu"),
                           QStringLiteral("7"), kVendor);
    RegisterReportFunction(fixed([] {
                               RefreshReportIniFiles();
                               return data::ReportsIniFile();
                           }),
                           QStringLiteral("ReportIni"),
                           QStringLiteral("ReportIni|Vrací ini soubor s informacemi o nastavení sestavy"),
                           QStringLiteral("7"), kVendor);
}

} // namespace orbela::reports
