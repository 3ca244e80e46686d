#pragma once
// The data routines of the address book reports (list, labels), the general
// routines that filter the definition's own table or only add the firm's logo,
// and the example that passes values to a template (the invoice count).

#include "reports/prepare/ReportTypes.h"

namespace orbela::reports {

// Type 1: the query "ADRESY" over the address book (Firma, Nazev, caCeleJmeno,
// PSC, Misto, Prijmeni) under the range-and-period condition.
bool AddressListData(TReportRoutineArgs& args);
// Type 2: the definition's table filtered by range and period, its filter
// given back after the report.
bool SourceTableData(TReportRoutineArgs& args);
// Type 3: nothing beyond the definition's own sources.
bool NoReportData(TReportRoutineArgs& args);
// Type 100: the firm's logo in the template's "LogoFirmy".
bool FirmLogoData(TReportRoutineArgs& args);
// Type 1000: the label table "ZdrojDat" (Radek1 to Radek5 per address) with as
// many blank labels first as the user asks to leave out; false when the
// question is cancelled.
bool AddressLabelsData(TReportRoutineArgs& args);
// Type 1001: the label table without the question and the blank labels.
bool AddressLabelTableData(TReportRoutineArgs& args);
// Type 1003: the query "FakturaHlavicky" over the issued invoices (agenda
// "VF"), its row
// count into the report settings file ([NazevSekce] NazevUdaje), and the
// template's label "MujReportLabel" showing the number of invoices.
bool InvoiceHeadersData(TReportRoutineArgs& args);

// The question of type 1000.
QString SkipLabelsQuestionText();

} // namespace orbela::reports
