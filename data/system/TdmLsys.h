#pragma once
// TdmLsys: the per-firm system data module (instance dmLsys). It hands out key
// counters for the tables whose records are keyed by station and number, stores the
// check messages of the firm modules' record checks per window class, table, record
// and field ("LMsg.DB"), and keeps the notes ("LMemo.DB").
//
// Its databases point to the same folders as those of the ledger module (LDATA/S
// and LDATA/L) under their own names, which are never published as aliases.
//
// Key counters ("LKlice.DB", local folder: each station counts for itself): a
// counter row per table file name with the next key. A counter missing when a key
// is asked for is created above the table's largest key, so a key is never 0 and
// never one already present.
//
// Stored messages: a line of a message list that begins with a code (a letter,
// three digits and a blank: "E001 Chybí datum") is stored as that code and the
// text after it; every other line is stored whole with an empty code. The
// offending field is attached. A record's messages are replaced in one local
// transaction: all of them or, on a failure, none. Their save times are strictly
// increasing within the process (a tie moves on by a millisecond), so two messages
// of one clock tick never collide on the table's key.

#include "data/modules/SharedLocalModule.h"
#include "data/paths/Globals.h"

#include <QVariant>
#include <memory>

namespace orbela::data {

class TNotifyEvents;

class TdmLsys : public TdmAbsSL {
public:
    explicit TdmLsys(db::TSession& session);
    ~TdmLsys() override;

    QString ClassName() const override { return QStringLiteral("TdmLsys"); }
    void Create() override;
    QString GetDataSubDir() const override { return QStringLiteral("LDATA"); }
    void OpenTables() override;
    void RegisterAliases() override {}

    lib::TFTable& taMemo() const { return *taMemo_; }
    lib::TFTable& taMsg() const { return *taMsg_; }
    lib::TFTable& taKlice() const { return *taKlice_; }
    db::TDataSource& dsMsg() const { return *dsMsg_; }
    TNotifyEvents& MsgNotify() const { return *msgNotify_; }

    // --- key counters ---------------------------------------------------------------------
    // Ensures the table's counter (created at -2147483647) and, when the table is
    // open and not empty, raises it above the table's largest "Klic". False only
    // for no table.
    bool InitKeyCounter(db::TTable* table);
    // The next key of the table with this file name.
    qint64 NextKey(const QString& tableName);
    // The next key of the table above both its counter and the largest "Klic"
    // stored in it now (another station's counter may have handed that out),
    // the counter raised past it: a new record whose key was taken meanwhile.
    qint64 NextKeyAbove(db::TTable& table);

    // --- notes --------------------------------------------------------------------------------
    bool AddMemo(const QString& text, QString& station, qint64& number);
    bool ReadMemo(const QVariant& station, const QVariant& number, QString& text);
    bool UpdateMemo(const QString& station, qint64 number, const QString& text);

    // --- stored messages ------------------------------------------------------------------------
    // type 0 errors, 1 warnings, 2 tips, 3 every type. Empty parts are not compared.
    // With onlyCurrent and a table, only the messages of the record whose edit began
    // last (the table's EditBookmark) go.
    void DeleteMsgs(int type, const QString& formClass, lib::TFTable* table, db::TField* field,
                    bool onlyCurrent);
    void DeleteAllMsgs(const QString& formClass, lib::TFTable* table, db::TField* field, bool onlyCurrent)
    {
        DeleteMsgs(3, formClass, table, field, onlyCurrent);
    }
    // Deletes the stored messages of every type of the table's current record
    // (by its own bookmark, whether or not its edit began) under the window class.
    void DeleteCurrentMsgs(const QString& formClass, lib::TFTable* table);
    // Stores the lines of the list for the table's current record, clears the list
    // and returns how many lines it had.
    int AppendMsgs(int type, const QString& formClass, const QString& formCaption, db::TTable* table,
                   TMsgList& list);
    int AppendAllMsgs(const QString& formClass, const QString& formCaption, db::TTable* table,
                      TMsgList& errors, TMsgList& warnings, TMsgList& tips);
    int StoreMsgs(const QString& formClass, const QString& formCaption, lib::TFTable* table,
                  db::TField* field, TMsgList& errors, TMsgList& warnings, TMsgList& tips);

private:
    void StampMessage(db::TDataSet& dataSet);
    void DeleteWhere(int type, const QString& formClass, lib::TFTable* table, db::TField* field,
                     const QString* bookmark);
    db::TTable* FindRegisteredTable(const QString& tableName) const;
    qint64 MaxKlic(db::TTable& table);

    lib::TFTable* taMemo_ = nullptr;
    lib::TFTable* taMsg_ = nullptr;
    lib::TFTable* taKlice_ = nullptr;
    db::TDataSource* dsMsg_ = nullptr;
    std::unique_ptr<TNotifyEvents> msgNotify_;
    bool stampHooked_ = false;
};

// The code and the text of a message line (see above).
void SplitMsgLine(const QString& line, QString& code, QString& text);

// Save times of stored messages: the later of now and the previous time plus a
// millisecond.
QDateTime NextMessageTime();

} // namespace orbela::data
