#pragma once
// The four agenda bases that apply the logged-in user's rights to the tables
// of their windows, at the end of the window's creation and again after every
// logon: the firm's code lists (TfmLAbs), the program-wide code lists
// (TfmGAbs), the firm's documents (TfmLAbsD) and the single-entry accounting
// (TfmCAbsD). With nobody logged in the window closes.

#include "shell/ui/TfmAbsDbNvg.h"

namespace orbela::shell {

// The numbers of the rights (TUser's right list) a base asks for.
struct TAgendaRights {
    int Insert;
    int Edit;
    int Delete;
    // A right every change needs besides (-1: none).
    int Change = -1;
};

// Firm documents: "Pořizovat/Editovat/Mazat data účetnictví".
inline constexpr TAgendaRights kDocumentRights{8, 9, 10};
// Code lists of the firm and of the program, and the single-entry windows:
// "Pořizovat/Editovat/Mazat společné číselníky".
inline constexpr TAgendaRights kCodeListRights{3, 4, 5};
// The program-wide lists: the code-list rights and "Editovat společné parametry".
inline constexpr TAgendaRights kProgramListRights{3, 4, 5, 6};

// Applies CurrentUser's rights to every table of the window's data sources:
// the extended mode refuses inserts or deletes the user may not make, and the
// table is read-only without the edit right; each refusal names the missing
// right ("Nemáte oprávnění …"). The tables stay open: a table of
// a data module is shared by every window on it, and closing it would drop
// another window's unsaved record. With nobody logged in the window is closed
// once the caller has returned (never inside its construction).
void ApplyAgendaRights(TfmAbsDb& form, const TAgendaRights& rights);

class TfmLAbs : public TfmAbsDb {
    Q_OBJECT
public:
    explicit TfmLAbs(QWidget* parent = nullptr) : TfmAbsDb(parent) {}
    void AfterCreate() override;
};

class TfmGAbs : public TfmAbsDb {
    Q_OBJECT
public:
    explicit TfmGAbs(QWidget* parent = nullptr) : TfmAbsDb(parent) {}
    void AfterCreate() override;
    // The report group of the program-wide code lists.
    QString GetReportKey() const override { return QStringLiteral("GSeznamy"); }
};

class TfmLAbsD : public TfmAbsDbNvg {
    Q_OBJECT
public:
    explicit TfmLAbsD(QWidget* parent = nullptr) : TfmAbsDbNvg(parent) {}
    void AfterCreate() override;
};

class TfmCAbsD : public TfmAbsDbNvg {
    Q_OBJECT
public:
    explicit TfmCAbsD(QWidget* parent = nullptr) : TfmAbsDbNvg(parent) {}
    void AfterCreate() override;
};

} // namespace orbela::shell
