#pragma once
// The list window of a code list, configured by its row of the code-list
// table (agendas/CodeLists.h): its data sources bound (the main one to the
// fields companion and the grid), its notification hubs subscribed, its
// caption (the firm's caption of its organisation type where the row says
// so), default view mode, report key, dispatch group and the tables' suggested
// values on its grids and edits. Its detail shows the main table's fields.
//
// A code-list class is one line over it:
//
//   class TfmLMeny : public TCodeListWindow<shell::TfmLAbs> { Q_OBJECT … };
//
// and only the windows with behaviour of their own add to it.

#include "agendas/CodeLists.h"
#include "agendas/ui/DetailRows.h"
#include "shell/ui/AgendaBases.h"

#include <memory>

namespace orbela::agendas {

// What every code-list window shares, apart from its base class.
class TCodeListPart {
public:
    explicit TCodeListPart(shell::TfmAbsDb& window) : window_(window) {}

    // The row of the window's class; an internal error for a class without one.
    const TCodeListRow& Row() const;
    // The data source of the row's source i, and its notification hub.
    db::TDataSource& Source(int i) const;
    data::TNotifyEvents* Hub(int i) const;

    // Creation, before the base's: the window's name and caption, the detail
    // (unless the window built its own), the data sources bound and the grid's
    // columns.
    void BeforeCreate();
    // After the base's: the hubs subscribed, the suggestions wired, the firm's
    // captions when the row asks for them.
    void AfterCreate();
    // The caption of the firm's organisation type, when the row has one.
    void FirmChanged();
    int DefaultViewMode(int inherited) const;
    QString ReportKey() const;
    shell::TfmAbs* OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open) const;

    // The detail the window shows; a window with its own sets it before creation.
    std::unique_ptr<TDetailRows> Detail;

private:
    void BuildDetail();
    void WireSuggestions();

    shell::TfmAbsDb& window_;
    mutable const TCodeListRow* row_ = nullptr;
};

template <class Base>
class TCodeListWindow : public Base {
public:
    explicit TCodeListWindow(QWidget* parent = nullptr) : Base(parent), List(*this) {}

    TCodeListPart List;

    void FormCreate() override
    {
        List.BeforeCreate();
        Base::FormCreate();
        List.AfterCreate();
    }
    void FirmChanged() override
    {
        Base::FirmChanged();
        List.FirmChanged();
    }
    int DefaultViewMode() const override { return List.DefaultViewMode(Base::DefaultViewMode()); }
    QString GetReportKey() const override { return List.ReportKey(); }
    shell::TfmAbs* OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open) override
    {
        return List.OpenFormByClassName(className, wasOpen, known, open);
    }
};

} // namespace orbela::agendas
