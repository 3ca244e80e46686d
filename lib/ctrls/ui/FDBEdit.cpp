#include "lib/ctrls/ui/FDBEdit.h"

#include "lib/ctrls/ui/TextMeasures.h"
#include "platform/db/DBError.h"
#include "platform/db/FieldText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>

namespace orbela::lib {

TFDBEdit::TFDBEdit(QWidget* parent)
    : TFFramedEdit(parent), link_(std::make_unique<TFieldDataLink>()), markedRows_(*this)
{
    InstallDataTabFlagHooks();
    link_->OnDataChange = [this] { DataChange(); };
    link_->OnEditingChange = [this] { ApplyReadOnly(); };
    link_->OnActiveChange = [this] { markedRows_.Connect(); };
    link_->OnUpdateData = [this] { LinkUpdateData(); };
    link_->OnFocusControl = [this] { return FocusIfShowing(this); };
    connect(this, &QLineEdit::textEdited, this, [this] { TextEdited(); });
    // The read-only state is applied by every data change; an edit without
    // its field takes it when polished or shown (see ApplyReadOnly).
}

bool TFDBEdit::event(QEvent* e)
{
    if (e->type() == QEvent::Polish)
        ApplyReadOnly();
    return TFFramedEdit::event(e);
}

TFDBEdit::~TFDBEdit()
{
    link_->Detach();
}

void TFDBEdit::SetDataSource(db::TDataSource* source)
{
    link_->SetDataSource(source);
    markedRows_.Connect();
    DataChange();
}

void TFDBEdit::SetReadOnly(bool readOnly)
{
    link_->ReadOnly = readOnly;
    ApplyReadOnly();
}

void TFDBEdit::SetFieldsInfo(TFFieldsInfo* info)
{
    fieldsInfo_ = info;
    update();
}

void TFDBEdit::ApplyReadOnly()
{
    db::TField* f = Field();
    // An edit not shown yet and still without its field (its source set
    // before its field's name, or its table not open yet) waits for the
    // field or its polish: one made for an editable field is never made
    // read-only on the way.
    if (!f && !testAttribute(Qt::WA_WState_Polished))
        return;
    const bool ro = !f || !link_->CanModify();
    // The colours are the same read-only or not: a value the user cannot
    // change keeps the normal look.
    if (ro != isReadOnly())
        setReadOnly(ro);
}

QSize TFDBEdit::sizeHint() const
{
    QSize s = TFFramedEdit::sizeHint();
    const int room = TextRoom(false);
    if (room >= 0)
        s.setWidth(WidthFor(room, s.height()));
    return s;
}

QSize TFDBEdit::minimumSizeHint() const
{
    QSize s = TFFramedEdit::minimumSizeHint();
    const int room = TextRoom(true);
    if (room >= 0)
        s.setWidth(WidthFor(room, TFFramedEdit::sizeHint().height()));
    return s;
}

int TFDBEdit::TextRoom(bool minimum) const
{
    const db::TField* f = Field();
    if (!f)
        return -1;
    const QFontMetrics fm(font());
    const QString widest = db::WidestDisplayText(*f);
    if (!widest.isEmpty())
        return MeasuredTextWidth(font(), widest);
    const int chars = f->DataType() == db::TFieldType::ftString && f->Size() > 0 ? f->Size() : f->DisplayWidth();
    const int shown = std::min(chars, minimum ? kMinChars : kHintChars);
    // Digits and capitals are wider than the average letter.
    const int charWidth = std::max(fm.averageCharWidth(), fm.horizontalAdvance(QLatin1Char('0')));
    const int room = charWidth * shown;
    // A value the user only reads (a name the program looks up) is a caption:
    // its whole text is needed, up to the room of a long line.
    if (link_->ReadOnly && !text().isEmpty())
        return std::max(room, std::min(MeasuredTextWidth(font(), text()), charWidth * std::min(chars, kHintChars)));
    return room;
}

int TFDBEdit::WidthFor(int room, int height) const
{
    ensurePolished();
    // As the line edit measures itself: its margin of 2 on each side, the
    // text margins, the caret, and the style's frame around.
    const QMargins text = textMargins();
    const QMargins contents = contentsMargins();
    const int w = room + 2 * 2 + 1 + text.left() + text.right() + contents.left() + contents.right();
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, height), this).width();
}

void TFDBEdit::FieldSized(db::TField* field)
{
    if (field == sizedField_)
        return;
    sizedField_ = field;
    // A number or a date has all the room it needs; a text takes what is to spare.
    QSizePolicy p = sizePolicy();
    p.setHorizontalPolicy(field && !db::WidestDisplayText(*field).isEmpty() ? QSizePolicy::Preferred
                                                                          : QSizePolicy::Expanding);
    setSizePolicy(p);
    updateGeometry();
}

void TFDBEdit::DataChange()
{
    db::TField* f = Field();
    FieldSized(f);
    ApplyReadOnly();
    if (!f) {
        if (!text().isEmpty())
            setText(QString());
        setModified(false);
        return;
    }
    // The user's typing stays until it is written or the record is left.
    if (isModified() && link_->Editing())
        return;
    const QString t = hasFocus() ? f->Text() : f->DisplayText();
    const int size = f->DataType() == db::TFieldType::ftString && f->Size() > 0 ? f->Size() : 32767;
    if (maxLength() != size)
        setMaxLength(size);
    if (t != text()) {
        setText(t);
        // A caption's edit is as wide as its text (see TextRoom).
        if (link_->ReadOnly)
            updateGeometry();
        // A value longer than the edit shows from its start until it is edited.
        if (!hasFocus())
            setCursorPosition(0);
    }
    setModified(false);
    const Qt::Alignment a = (f->Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    if (alignment() != a)
        setAlignment(a);
    if (Frame())
        update();
}

void TFDBEdit::Reset()
{
    setModified(false);
    DataChange();
}

void TFDBEdit::TextEdited()
{
    if (reverting_)
        return;
    db::TDataSet* ds = link_->DataSet();
    if (!ds || !Field() || ds->State() != db::TDataSetState::dsBrowse)
        return;
    // The first typed change puts the dataset into edit; a refusal takes the
    // keystroke back.
    const bool ok = RunControlAction([&] {
        if (!link_->Edit())
            throw db::EAbort();
    });
    if (!ok) {
        reverting_ = true;
        setModified(false);
        DataChange();
        reverting_ = false;
    }
}

void TFDBEdit::UpdateData()
{
    db::TField* f = Field();
    if (!f || !isModified())
        return;
    TFieldDataLink::TWriteGuard guard(*link_);
    const QString typed = text();
    refused_.Write(*f, typed, [&] { f->SetText(typed); });
    setModified(false);
}

void TFDBEdit::LinkUpdateData()
{
    // The text refused last is not written again by every later post, move
    // or close, each raising its refusal anew: it is dropped and the edit
    // shows what the record holds.
    if (HoldsRefusedText()) {
        refused_.Forget();
        setModified(false);
        DataChange();
        return;
    }
    UpdateData();
}

QString TFDBEdit::OwnPaintText() const
{
    // Text typed and not written yet (the user's pending input, a refused
    // one among it) is shown as typed, never under the record's value.
    db::TField* f = Field();
    return f && !(isModified() && link_->Editing()) ? f->DisplayText() : text();
}

Qt::Alignment TFDBEdit::OwnPaintAlignment() const
{
    db::TField* f = Field();
    return f ? f->Alignment : alignment();
}

void TFDBEdit::Entered()
{
    DataChange();
    db::TField* f = Field();
    if (f && f->IsNull() && link_->Inserting())
        RunControlAction([&] { DoDefaultValue(f); });
}

void TFDBEdit::DoExit()
{
    // The text refused last is not written again by a later exit (each would
    // raise the same refusal and hold the focus, so that not even the
    // window's close could be reached): it stays typed, shown as typed.
    if (HoldsRefusedText())
        return;
    UpdateData();
}

void TFDBEdit::Exited()
{
    DataChange();
}

void TFDBEdit::DoDefaultValue(db::TField* field)
{
    RunDefaultValue(OnDefaultValue, field);
}

void TFDBEdit::DoKeyEnterPress(QWidget* sender, QWidget*& next)
{
    if (OnKeyEnterPress)
        OnKeyEnterPress(sender, next);
}

void TFDBEdit::PreparePopup(QMenu* menu)
{
    (void)menu;
}

void TFDBEdit::showEvent(QShowEvent* e)
{
    // Made inside a window already shown, the edit was polished before it
    // was a data edit: shown, it takes its state.
    ApplyReadOnly();
    TFFramedEdit::showEvent(e);
    markedRows_.Connect();
}

} // namespace orbela::lib
