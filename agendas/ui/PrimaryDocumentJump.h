#pragma once
// The jump from a journal row to the document it was entered with: the
// document window opened (or brought forward), every series shown, its page
// switched, and its records located by the row's keys. Nothing happens until
// the document's window class has registered. When the window refuses to
// leave a pending record, the jump stops there with that window in front.

#include <QString>

namespace orbela::db {
class TDataSet;
}

namespace orbela::agendas {

// A window with pages, such as the bank statements' header and items.
class IDocumentPages {
public:
    virtual ~IDocumentPages() = default;
    virtual void ShowPage(int page) = 0;
};

// From the current record of the journal table. Answers whether every record
// of the document was located.
bool OpenPrimaryDocument(db::TDataSet& journal);

} // namespace orbela::agendas
