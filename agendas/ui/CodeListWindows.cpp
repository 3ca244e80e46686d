/*
 * Sizes the name column of one code-list window and registers the code-list window classes with
 * the shell. Registration has to come before a window is asked for by its class name.
 */
#include "agendas/ui/CodeListWindows.h"

#include "agendas/ui/CodeListBehaviours.h"
#include "agendas/ui/TfmGKalendar.h"
#include "agendas/ui/TfmLAdresy.h"
#include "agendas/ui/TfmLDruhy.h"
#include "lib/table/ui/FDBGrid.h"
#include "platform/db/Field.h"
#include "shell/ui/FormCreators.h"

#include <QFontMetrics>
#include <QLatin1Char>
#include <QString>

namespace orbela::agendas {

void TfmGPravFrm::FormCreate()
{
    // The base sets up the grid's columns, so their widths can be judged only after it.
    TCodeListWindow::FormCreate();
    // A width the user stored stays; else the room of the field's characters.
    for (lib::TColumn& c : FDBGrid1->Columns())
        if (c.FieldName == QLatin1String("Nazev") && c.Width < 0) {
            // The grid wants a column number, which is worked out from the element's address; this
            // relies on the columns lying in one contiguous array.
            const int col = int(&c - FDBGrid1->Columns().data());
            if (const db::TField* f = FDBGrid1->ColumnField(col)) {
                const QFontMetrics fm(FDBGrid1->font());
                // A display width of 40 gives the width of forty zeros in the grid's font plus 4
                // pixels.
                c.Width = fm.horizontalAdvance(QString(f->DisplayWidth(), QLatin1Char('0'))) + 4;
                FDBGrid1->ColumnsChanged();
            }
            // Only the first matching column is handled, and the loop ends without touching the
            // columns again after the grid was notified.
            break;
        }
}

// A new code-list window class needs its line here as well as its row in the table.
void RegisterCodeListForms()
{
    shell::RegisterFormClass<TfmLAdresy>();
    shell::RegisterFormClass<TfmLMeny>();
    shell::RegisterFormClass<TfmLSDph>();
    shell::RegisterFormClass<TfmLStred>();
    shell::RegisterFormClass<TfmLVykony>();
    shell::RegisterFormClass<TfmLZakazky>();
    shell::RegisterFormClass<TfmLFirmaUct>();
    shell::RegisterFormClass<TfmLRozvrh>();
    shell::RegisterFormClass<TfmLTridy>();
    shell::RegisterFormClass<TfmLAlgoritmy>();
    shell::RegisterFormClass<TfmLDoklRady>();
    shell::RegisterFormClass<TfmLDruhy>();
    shell::RegisterFormClass<TfmLSloupce>();
    shell::RegisterFormClass<TfmGTexty>();
    shell::RegisterFormClass<TfmGObce>();
    shell::RegisterFormClass<TfmGBanky>();
    shell::RegisterFormClass<TfmGPravFrm>();
    shell::RegisterFormClass<TfmGFinUrad>();
    shell::RegisterFormClass<TfmGLogStanice>();
    shell::RegisterFormClass<TfmGKalendar>();
}

} // namespace orbela::agendas
