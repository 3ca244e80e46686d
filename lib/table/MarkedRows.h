#pragma once
// TMarkedRows: the marked records of a TFTable, and TInterfaceToMarkedRows: the
// adapter through which a data control reaches them.
//
// The set lives with its table (created and freed with it, surviving close and
// reopen). Each mark keeps its bookmark together with the values of the table's
// order fields it was sorted by, so the list stays sorted in the table's record
// order when a marked row's key is edited or the row is deleted meanwhile; a
// change of the table's order re-sorts the marks at the next use. A mark whose
// row is gone stays until the set is cleared; going to it raises the data
// layer's "record not found" error.
//
// Changes through SetCurrentMarked and Clear send the table's deLayoutChange so
// the bound controls repaint.

#include "lib/table/FTable.h"

#include <QHash>
#include <functional>
#include <QVariantList>
#include <Qt>
#include <vector>

namespace orbela::lib {

class TFFieldsInfo;

class TMarkedRows {
public:
    explicit TMarkedRows(TFTable& table);
    TMarkedRows(const TMarkedRows&) = delete;
    TMarkedRows& operator=(const TMarkedRows&) = delete;
    virtual ~TMarkedRows();

    TFTable& Table() const { return table_; }
    TColor MarkColor = clYellow;

    virtual int Count() const;
    // Whether the current record is marked.
    virtual bool IsCurrentMarked();
    // Marks or unmarks the current record; nothing on a new, unsaved record.
    virtual void SetCurrentMarked(bool value);
    void ToggleCurrent();
    void Clear();
    void UnmarkAll();
    // A plain or Ctrl click (Qt::ControlModifier in shift).
    void Mark(Qt::KeyboardModifiers shift);
    // A Shift click: a is the record current before the click, b the clicked one
    // (the table already on b). The range takes over the state of a.
    void MarkRange(const db::TBookmark& a, const db::TBookmark& b);

    bool FirstMarked();
    bool LastMarked();
    bool NextMarked();
    bool PriorMarked();
    bool AtFirstMarked() const { return atFirst_; }
    bool AtLastMarked() const { return list_.empty() ? true : atLast_; }

    // Deletes every marked record after one question ("Smazat označený záznam?" /
    // "Smazat označené záznamy?"), from the last to the first, each through the
    // table's own rules without the per-record question. A refusal of the
    // table's write guard that names its reason (a missing right) is raised
    // before the question, as a database error. A refusal (a ban, a handler)
    // ends the loop with the silent abort; what was deleted stays deleted.
    void DeleteMarked();

    // One condition over the primary keys of the marked records, in the filter
    // language ("(Cislo=1)or(Cislo=5)") and for an SQL text ("(a.'Cislo'=1)or\r\n…";
    // Alias may be empty). Empty when nothing is marked or the table has no
    // primary index. Marks whose rows are gone are left out; the table keeps its
    // current record.
    QString GetFilterText();
    QString GetSqlCondition(const QString& alias);
    // Both at once, the marked rows' keys read once.
    struct TConditions {
        QString Filter;
        QString Sql;
    };
    TConditions GetConditions(const QString& alias);

    // The bookmarks of the marks in the table's record order.
    std::vector<db::TBookmark> Bookmarks();
    // Whether the bookmark is marked.
    bool IsMarked(const db::TBookmark& bookmark);

    // The table saved its current record: a marked record whose key changed
    // moves to its place at once.
    void CurrentRecordSaved();

    // Binary search: whether the record is marked, and the list position it has
    // or would be inserted at.
    bool Find(const db::TBookmark& bookmark, int& position);

private:
    struct TMark {
        qint64 Rid = 0;
        QVariantList Key;     // stored values of the order fields when sorted
        bool Missing = false; // the row was gone when the marks were last sorted
    };
    struct TOrderCol {
        int Field = -1;       // index among the data fields
        db::TFieldType Type = db::TFieldType::ftUnknown;
        bool Desc = false;
        bool CaseInsensitive = false;
    };
    void CheckOrder();
    QString OrderSignature() const;
    void BuildOrder();
    int Compare(const TMark& a, const TMark& b) const;
    int LowerBound(const TMark& m) const;
    bool KeyOfCurrent(TMark& m) const;
    TMark KeyOfRid(qint64 rid);
    // The current record as a mark: the stored mark when it is marked (its key
    // refreshed when the row's key was edited), else its own key.
    bool CurrentMark(TMark& m);
    void Insert(const TMark& m);
    void Remove(qint64 rid);
    void Goto(qint64 rid);
    void Notify();
    TConditions BuildConditions(bool filter, bool sql, const QString& alias);

    TFTable& table_;
    std::vector<TMark> list_;           // sorted by Compare
    QHash<qint64, TMark> byRid_;        // the same marks by bookmark
    std::vector<TOrderCol> order_;
    QString orderSignature_;
    bool atFirst_ = false;
    bool atLast_ = false;
};

// The adapter of a data control. Unconnected, every operation answers harmlessly.
class TInterfaceToMarkedRows {
public:
    virtual ~TInterfaceToMarkedRows() = default;

    virtual bool IsConnected() const { return rows_ != nullptr; }
    // Finds the set again (the controls call it after loading and when their
    // window is created); the base finds none.
    virtual TMarkedRows* Connect() { return nullptr; }
    virtual TColor MarkColorFor(TColor color) { (void)color; return clYellow; }
    virtual void UnmarkAll() {}
    virtual void ToggleCurrent() {}
    virtual void Mark(Qt::KeyboardModifiers shift) { (void)shift; }
    virtual void MarkRange(const db::TBookmark& a, const db::TBookmark& b) { (void)a; (void)b; }
    virtual QString GetSqlCondition(const QString& alias) { (void)alias; return {}; }
    virtual QString GetFilterText() { return {}; }
    virtual void Clear() {}
    virtual void DeleteMarked() {}
    virtual bool NextMarked() { return false; }
    virtual bool PriorMarked() { return false; }
    virtual bool FirstMarked() { return false; }
    virtual bool LastMarked() { return false; }
    virtual bool AtFirstMarked() { return false; }
    virtual bool AtLastMarked() { return true; }
    virtual int Count() { return 0; }
    virtual bool IsCurrentMarked() { return false; }

    TMarkedRows* MarkedRows() const { return rows_; }

protected:
    TMarkedRows* rows_ = nullptr;
};

// The set of the TFTable behind a data source, or none.
TMarkedRows* MarkedRowsOf(db::TDataSource* source);

// What a data control shows to the table unit: its data source and the field
// behind it. Grids, edits, check boxes and radio groups implement it (their
// window code comes later).
class IDataControl {
public:
    virtual ~IDataControl() = default;
    virtual db::TDataSource* DataSource() const = 0;
    // The field of a data edit, check box or radio group; a grid's selected
    // field; none for other controls.
    virtual db::TField* Field() const { return nullptr; }
    // The control's marked-rows adapter and fields companion, as the lookup
    // from a control to its data answers them; none by default.
    virtual TInterfaceToMarkedRows* ControlMarkedRows() { return nullptr; }
    virtual TFFieldsInfo* ControlFieldsInfo() const { return nullptr; }
};

// The field behind a data control (none for no control). The key map asks that
// control for the default value of this field after an insert.
inline db::TField* FieldOfControl(const IDataControl* control)
{
    return control ? control->Field() : nullptr;
}

// The grid's second data link: when the dataset's state has become insert it
// runs the grid's insert step, and a field asking for its control is offered
// to the grid (OnFocusControl: true when the grid took the focus); the other
// notifications do what the base link does.
class TFGridDataLink : public db::TDataLink {
public:
    explicit TFGridDataLink(std::function<void()> insertStep) : insertStep_(std::move(insertStep)) {}
    std::function<bool(db::TField& field)> OnFocusControl;

protected:
    void EditingChanged() override
    {
        if (DataSet() && DataSet()->State() == db::TDataSetState::dsInsert && insertStep_)
            insertStep_();
    }
    bool FocusControl(db::TField& field) override { return OnFocusControl && OnFocusControl(field); }

private:
    std::function<void()> insertStep_;
};

// The adapters of the grid (the full set of operations) and of the edit, check
// box and radio group (marking by click and range, Clear and the at-first and
// at-last flags are the base's).
class TDataControlMarkedRows : public TInterfaceToMarkedRows {
public:
    enum class TKind { Grid, Edit, CheckBox, RadioGroup };
    TDataControlMarkedRows(IDataControl& control, TKind kind);

    TMarkedRows* Connect() override;
    TColor MarkColorFor(TColor color) override;
    void UnmarkAll() override;
    void ToggleCurrent() override;
    void Mark(Qt::KeyboardModifiers shift) override;
    void MarkRange(const db::TBookmark& a, const db::TBookmark& b) override;
    void Clear() override;
    void DeleteMarked() override;
    bool NextMarked() override;
    bool PriorMarked() override;
    bool FirstMarked() override;
    bool LastMarked() override;
    bool AtFirstMarked() override;
    bool AtLastMarked() override;
    int Count() override;
    bool IsCurrentMarked() override;

    TKind Kind() const { return kind_; }
    IDataControl& Control() const { return control_; }

private:
    bool IsGrid() const { return kind_ == TKind::Grid; }
    IDataControl& control_;
    TKind kind_;
};

class TGridMarkedRows : public TDataControlMarkedRows {
public:
    explicit TGridMarkedRows(IDataControl& grid) : TDataControlMarkedRows(grid, TKind::Grid) {}
};
class TEditMarkedRows : public TDataControlMarkedRows {
public:
    explicit TEditMarkedRows(IDataControl& edit) : TDataControlMarkedRows(edit, TKind::Edit) {}
};
class TCbMarkedRows : public TDataControlMarkedRows {
public:
    explicit TCbMarkedRows(IDataControl& checkBox) : TDataControlMarkedRows(checkBox, TKind::CheckBox) {}
};
class TRgMarkedRows : public TDataControlMarkedRows {
public:
    explicit TRgMarkedRows(IDataControl& radioGroup) : TDataControlMarkedRows(radioGroup, TKind::RadioGroup) {}
};

} // namespace orbela::lib
