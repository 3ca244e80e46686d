#pragma once
// A code list of the office agenda (vehicles, routes, consumption types): its
// table's panel and grid, the grid shown first. Leaving it (another window
// activated, or closing it) fills anew the trees built from its table, so the
// log book shows a vehicle just added.

#include "agendas/ui/DetailRows.h"
#include "agendas/ui/WindowTables.h"
#include "data/notify/NotifyEvents.h"
#include "lib/table/ui/FDBGrid.h"
#include "office/modules/TdmK.h"
#include "office/ui/OfficeWindows.h"
#include "shell/forms/AgendaRules.h"

#include <QVBoxLayout>
#include <memory>
#include <utility>
#include <vector>

namespace orbela::office {

// One row of the panel: its caption and fields; read-only rows show totals
// the trips or readings keep.
struct TCodeListRow {
    const char* Caption;
    QStringList Fields;
    bool ReadOnly = false;
};

template <class Base>
class TOfficeCodeList : public Base {
public:
    // The table by its short name ("Auta"), its grid's columns and its panel.
    TOfficeCodeList(QString table, const QStringList& columns, const std::vector<TCodeListRow>& rows,
                    QWidget* parent = nullptr)
        : Base(parent), table_(std::move(table)), leave_(new TRefreshTreesWhenLeft(*this))
    {
        db::TDataSource& source = OfficeSource(table_);
        auto* layout = new QVBoxLayout(this->ScrollBox1->widget());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* panel = new QWidget(this->ScrollBox1->widget());
        layout->addWidget(panel);
        rows_ = std::make_unique<agendas::TDetailRows>(*panel, source);
        const size_t half = (rows.size() + 1) / 2;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i == half)
                rows_->NextColumn();
            rows_->Row(QString::fromUtf8(rows[i].Caption), rows[i].Fields, rows[i].ReadOnly);
        }
        this->DefaultSplit = panel->sizeHint().height() + 8;
        agendas::SetGridColumns(*this->FDBGrid1, columns);
    }

    void FormCreate() override
    {
        agendas::BindMainSource(*this, OfficeSource(table_));
        Base::FormCreate();
        if (data::TNotifyEvents* hub = dmK ? dmK->Notify(QStringLiteral("ne") + table_) : nullptr)
            this->AddHooks(*hub, data::kHookDataChange | data::kHookStateChange | data::kHookAfterScroll
                                     | data::kHookAfterInsert);
        // Without a control kept from the last time, the list starts in its grid
        // (a pick opened on it goes on with Enter there).
        if (!this->focusWidget() && this->ViewMode == shell::vmGrid)
            this->FDBGrid1->setFocus(Qt::OtherFocusReason);
    }
    void FormDestroy() override
    {
        leave_->Leave();
        this->RemoveHooks();
        Base::FormDestroy();
    }
    void AttachFrame() override
    {
        Base::AttachFrame();
        leave_->Attach();
    }
    int DefaultViewMode() const override { return shell::vmGrid; }
    QWidget* DetailControlFor(db::TField* field) const override { return rows_->ControlFor(field); }
    shell::TfmAbs* OpenFormByClassName(const QString& className, bool& wasOpen, bool& known, bool open) override
    {
        return OpenOfficeFormByClassName(className, wasOpen, known, open);
    }

private:
    QString table_;
    TRefreshTreesWhenLeft* leave_;
    std::unique_ptr<agendas::TDetailRows> rows_;
};

} // namespace orbela::office
