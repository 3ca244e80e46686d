#pragma once
// An agenda window over the names table (shell/NamesTable.h) for the search
// and record selection dialogs: TfmJmena with the data edits of Nazev and Pozn
// above the grid of Cislo, Nazev, Pocet and Pozn.
#include "AgendaFixture.h"
#include "shell/NamesTable.h"
#include "shell/views/Views.h"

namespace orbela::test {

class TfmJmena : public TTestAgenda {
    Q_OBJECT
public:
    explicit TfmJmena(db::TDataSource& s) : TTestAgenda("fmJmena", s, {"Nazev", "Pozn"}) {}
};

class NamesWindowFixture : public AgendaFixture {
protected:
    void SetUp() override
    {
        AgendaFixture::SetUp();
        if (HasFatalFailure())
            return;
        CreateNamesTable(*session, *database);
        names = &Table("Jmena.DB", dsJmena);
        AddDictionary("Jmena.DB", "Cislo", "", "", "Číslo");
        AddDictionary("Jmena.DB", "Nazev", "", "", "Název");
        AddDictionary("Jmena.DB", "Pocet", "", "", "Počet");
        AddDictionary("Jmena.DB", "Pozn", "", "", "Poznámka");
        names->First();
        w = OpenWindow<TfmJmena>(dsJmena);
    }
    int Cislo() const { return names->FieldByName("Cislo").AsInteger(); }
    void GoTo(int cislo) { ASSERT_TRUE(names->Locate("Cislo", cislo, {})); }
    // The window's present state as a temporary view.
    std::unique_ptr<shell::TFormPohled> Capture()
    {
        auto view = std::make_unique<shell::TFormPohled>(*w->ViewWindow());
        view->Capture(1);
        return view;
    }
    QStringList GridFields(lib::TFDBGrid& grid) const
    {
        QStringList out;
        for (const lib::TColumn& c : grid.Columns())
            out << c.FieldName;
        return out;
    }

    db::TDataSource dsJmena;
    lib::TFTable* names = nullptr;
    TfmJmena* w = nullptr;
};

} // namespace orbela::test
