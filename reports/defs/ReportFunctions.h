#pragma once
// The program's functions in the report engine's function library: what a
// template may print besides its data — a postal code with its blank, an amount
// in words, the program's version, the logged-in user, the current firm and the
// two ini files a template may read with INIREAD.

#include "platform/report/RpExpression.h"

#include <QString>

namespace orbela::reports {

// Registers fn in the engine's library; a name the library already holds stays
// as it is, and nothing is reported.
void RegisterReportFunction(report::TRpFunction fn, const QString& name, const QString& description,
                            const QString& argCode, const QString& vendor);
// The seven functions, in this order: PSC6, CastkaSlovy, VerzeProgramu,
// Uzivatel, NastavenaFirma, OrbelaUsrIni, ReportIni (category 7).
void RegisterReportFunctions();

// The values behind them.
report::TRpValue Psc6Value(const std::vector<report::TRpValue>& args);
report::TRpValue CastkaSlovyValue(const std::vector<report::TRpValue>& args);
QString ProgramVersionText();
// Empty with nobody logged in.
QString LoggedInUserName();
// The current firm's "Nazev" and "TypOrganizace"; empty with no firm open.
QString CurrentFirmName();
QString CurrentFirmType();
// The logged-in user's ini; empty with nobody logged in.
QString ReportUserIniFile();

// Hands the engine the only files INIREAD may read: the report settings file
// and the logged-in user's ini. Run at start-up and whenever a template asks
// for either name, so a logon meanwhile is followed.
void RefreshReportIniFiles();

} // namespace orbela::reports
