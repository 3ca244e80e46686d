/*
 * Sets the label's text afresh from the linked field on each data or active change the link
 * reports, and after a new source or field name.
 */
#include "lib/ctrls/ui/DBText.h"

namespace orbela::lib {

TDBText::TDBText(QWidget* parent) : QLabel(parent), link_(std::make_unique<TFieldDataLink>())
{
    setTextFormat(Qt::PlainText); // a stored value never turns into markup
    link_->OnDataChange = [this] { DataChange(); };
    link_->OnActiveChange = [this] { DataChange(); };
}

TDBText::~TDBText()
{
    // The link's callbacks capture this label, so they are cut off before its members go.
    link_->Detach();
}

void TDBText::SetDataSource(db::TDataSource* source)
{
    link_->SetDataSource(source);
    DataChange();
}

void TDBText::SetDataField(const QString& name)
{
    link_->SetFieldName(name);
    DataChange();
}

void TDBText::DataChange()
{
    const db::TField* f = Field();
    setText(f ? f->DisplayText() : QString());
}

} // namespace orbela::lib
