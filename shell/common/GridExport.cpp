#include "shell/common/GridExport.h"
#include "data/paths/Paths.h"
#include "lib/table/FTable.h"
#include "platform/db/Field.h"

namespace orbela::shell {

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
        client_.WriteText(f->AsString());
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
        ~TEnable() { t.EnableControls(); }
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
