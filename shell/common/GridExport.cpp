#include "shell/common/GridExport.h"
#include "data/paths/Paths.h"
#include "lib/table/FTable.h"
#include "platform/db/Field.h"
#include "platform/db/FieldText.h"
#include "platform/db/QuietRestore.h"
#include "platform/report/RpExport.h"

namespace orbela::shell {

namespace {

// One field's value as a cell: numbers and dates as numbers with the field's
// format (a date is its day number, which is what a spreadsheet counts), every
// other value as text, never read as a formula; an empty value leaves the cell
// empty.
void WriteCell(xlsx::TAdvExcel& client, const db::TField& f)
{
    if (f.IsNull()) {
        client.WriteText(QString());
        return;
    }
    switch (f.DataType()) {
    case db::TFieldType::ftFloat:
    case db::TFieldType::ftInteger:
    case db::TFieldType::ftSmallint:
    case db::TFieldType::ftAutoInc:
        // The format the column shows with: the field's own, or its places'.
        client.WriteNumber(f.AsFloat(), report::RpSpreadsheetFormat(db::ShownNumberFormat(f)));
        return;
    case db::TFieldType::ftDate:
        client.WriteDate(f.AsDate(), f.DisplayFormat);
        return;
    case db::TFieldType::ftDateTime:
        client.WriteDateTime(f.AsDateTime(), f.DisplayFormat);
        return;
    case db::TFieldType::ftTime:
        client.WriteTime(f.AsDateTime().time(), f.DisplayFormat);
        return;
    default:
        client.WriteText(f.AsString());
        return;
    }
}

} // namespace

TGridExport::TGridExport(lib::TFTable& table, QList<db::TField*> fields, xlsx::TAdvExcel& client)
    : table_(table), fields_(std::move(fields)), client_(client)
{
}

TGridExport::~TGridExport()
{
    try {
        End();
    } catch (...) {
        // Unwinding already: the first error is the one the caller sees.
    }
}

void TGridExport::NewBook()
{
    client_.NewBook(data::ProcessTempDir());
    client_.MoveActiveCell = xlsx::TMoveActiveCell::Right;
}

void TGridExport::WriteHeader()
{
    client_.GotoCell(1, 1);
    for (db::TField* f : fields_)
        client_.WriteText(f->DisplayLabel());
    client_.MoveCursor(1, -int(fields_.size()));
}

void TGridExport::Begin()
{
    // A record being edited is saved while its controls still hear of it
    // (a grid's open editor writes its value); a refusal raises before
    // anything is disabled.
    table_.CheckBrowseMode();
    table_.DisableControls();
    begun_ = true;
    bookmark_ = table_.GetBookmark();
    table_.FirstMarkedOrAll();
    max_ = table_.MarkedOrAllCount();
}

bool TGridExport::Step(int& position)
{
    if (client_.Row() > client_.MaxRows)
        return false;
    for (db::TField* f : fields_)
        WriteCell(client_, *f);
    table_.NextMarkedOrAll();
    client_.MoveCursor(1, -int(fields_.size()));
    ++position;
    return true;
}

void TGridExport::End()
{
    if (!begun_)
        return;
    begun_ = false;
    // The controls come back also when the record is gone.
    struct TEnable {
        lib::TFTable& t;
        ~TEnable() { db::EnableControlsQuietly(t); }
    } enable{table_};
    if (!bookmark_.isEmpty() && table_.Active() && table_.BookmarkValid(bookmark_))
        table_.GotoBookmark(bookmark_);
}

int TGridExport::RunAll(bool* interrupted)
{
    WriteHeader();
    Begin();
    int position = 0;
    bool stopped = false;
    while (position < max_)
        if (!Step(position)) {
            stopped = true;
            break;
        }
    End();
    if (interrupted)
        *interrupted = stopped;
    return position;
}

} // namespace orbela::shell
