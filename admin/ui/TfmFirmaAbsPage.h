#pragma once
// The pages of the firm settings window. A page is a window of its own (its
// settings in the user ini) whose controls all sit in its scroll box
// sbAllPage; the settings window puts the whole page into its page panel
// while the page is shown and frees it when another page replaces it.
//
// TfmAbsPage keeps no size or position. TfmFirmaAbsPage adds what the
// settings window asks of every page: posting its pending records when the
// user leaves it, the set-up from the field dictionary, the data source of
// the focused control and the first control; and it keeps its grids' column
// widths. The builders below lay a page out as a column of parts: a
// description, rows of edits, check boxes, grids with their captions and the
// buttons that open a code list's own window.

#include "shell/ui/TfmAbs.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orbela::db {
class TDataSet;
class TDataSource;
} // namespace orbela::db
namespace orbela::lib {
class TFDBCheckBox;
class TFDBGrid;
class TFFieldsInfo;
class TFScrollBox;
} // namespace orbela::lib
namespace orbela::agendas {
class TDetailRows;
}
namespace orbela::shell {
class TfmAbsMdiData;
}

namespace orbela::admin {

class TfmAbsPage : public QWidget, public shell::TfmAbs {
    Q_OBJECT
public:
    explicit TfmAbsPage(QWidget* parent = nullptr);

    lib::TFScrollBox* sbAllPage;

    // A page keeps no size or position.
    void ReadIni(const ini::TIniFile&) override {}
    void WriteIni(ini::TIniFile&) override {}

protected:
    // The widget inside the scroll box that holds the page's controls.
    QWidget* content_;
};

class TfmFirmaAbsPage : public TfmAbsPage {
    Q_OBJECT
public:
    explicit TfmFirmaAbsPage(QWidget* parent = nullptr);
    ~TfmFirmaAbsPage() override;

    // --- what the settings window asks ---------------------------------------------------------
    // Posts the records of the page that are out of browse state. True with an
    // empty error when all were saved, or when a check refused one (its
    // message shown, the record still in edit); false with the error's text.
    // A read-only page posts nothing: it cancels what is pending and answers
    // true.
    virtual bool PostPage(QString& error);
    // The set-up from the field dictionary: lookup marks, hints, read-only
    // flags, and the grid columns the firm's organisation type shows. For a
    // user without the right to edit the firm's parameters the page is made
    // read-only (ReadOnlyPage).
    virtual void SetupControls(shell::TfmAbsMdiData& window);
    // The page only shows: its data controls and grids are read-only, its
    // other edits read-only and its buttons that change something disabled
    // (the buttons that open a code list's own window stay: that window
    // applies the user's rights itself).
    bool ReadOnlyPage() const { return readOnly_; }
    void SetReadOnlyPage();
    // Hides a grid of a firm's list the user may not read (shell::RightToShow).
    void HideUnreadableGrid(lib::TFDBGrid& grid);
    // Whether the page was set up for a user who may read the books (its
    // firm's lists shown).
    bool ReadsBooks() const { return readsBooks_; }
    // The data source of the focused control's fields information, or nullptr.
    virtual db::TDataSource* PageDataSource() const;
    // The first data control in tab order, or nullptr.
    virtual QWidget* FirstControl() const;

    // The datasets the page edits (those of its fields information).
    QList<db::TDataSet*> PageDataSets() const;
    // The window that hosts the page: its keys go there.
    void SetHost(shell::TfmAbs* host) { host_ = host; }

    // The grids' column widths, in the section grid form name + "." + grid name.
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;

    // A page's keys are its window's: Esc, F12 and the window's own keys.
    bool FormKeyDown(QKeyEvent* event) override;
    bool FormClaimsKey(const QKeyEvent* event) const override;
    // The focus moved inside the page: the window shows the hint and binds
    // the navigator.
    void ActiveControlChanged() override;

protected:
    // --- builders ------------------------------------------------------------------------------
    // The fields information of the data source (one per source).
    lib::TFFieldsInfo* InfoOf(db::TDataSource& source);
    // A word-wrapped description.
    QLabel* AddDescription(const QString& name, const QString& text);
    // Rows of data edits on the source.
    agendas::TDetailRows& AddRows(db::TDataSource& source);
    lib::TFDBCheckBox* AddCheck(db::TDataSource& source, const QString& field, const QString& caption);
    // A caption and a grid of the fields; parent (default: the page) takes both.
    lib::TFDBGrid* AddGrid(const QString& name, db::TDataSource& source, const QStringList& fields,
                           const QString& caption, QWidget* parent = nullptr);
    // The button that opens a code list's own window (opener answers whether
    // it was open; a window that does not exist yet answers false).
    QPushButton* AddListButton(bool (*opener)(), const QString& text = QStringLiteral(
                                                      "Otevřít seznam v samostatném okně"));
    // Stretch under the parts so they stay at the top.
    void EndParts();
    QVBoxLayout* Parts() const { return parts_; }

    // The firm records whose change the other windows follow (the firm
    // options): a post that saves an edit of one of them is broadcast.
    void FollowFirmOptions(const QList<db::TDataSet*>& records) { optionsRecords_ = records; }

    // The organisation type of the open firm.
    static QString TypOrganizace();

private:
    void SetupGridColumns(lib::TFDBGrid& grid);

    QVBoxLayout* parts_;
    std::vector<std::unique_ptr<agendas::TDetailRows>> rows_;
    QList<lib::TFFieldsInfo*> infos_;
    QList<db::TDataSet*> optionsRecords_;
    shell::TfmAbs* host_ = nullptr;
    bool readOnly_ = false;
    bool readsBooks_ = true;
};

} // namespace orbela::admin
