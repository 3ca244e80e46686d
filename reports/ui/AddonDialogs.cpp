/*
 * Builds the modal dialogs in which a bar code, a data-bound bar code or a rounded rectangle is
 * edited, and the designer hooks that lead to them. EditAddonElement picks the dialog by the
 * element's dynamic type, runs it and calls Apply only after OK, so a cancelled dialog leaves the
 * element as it was. The dialogs keep references to the element and, for the bar codes, to the
 * designer context, so both must outlive them. The rounded rectangle's dialog works on a clone,
 * which Update refreshes from the controls and the preview paints.
 */
#include "reports/ui/AddonDialogs.h"

#include "platform/report/RpRegistry.h"
#include "platform/report/ui/RpPainterRenderer.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ui/ModalRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orbela::reports {

using namespace report;

namespace {

// The box is a child of the dialog, which deletes it; the caller only places it in a layout. Both
// buttons just end the dialog through accept or reject, and writing to the element is left to the
// code that ran it.
QDialogButtonBox* OkCancel(QDialog* d)
{
    auto* b = new QDialogButtonBox(d);
    b->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btOK"));
    b->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btCancel"));
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return b;
}

QCheckBox* KeepAspect(QWidget* parent, bool checked)
{
    auto* c = new QCheckBox(QStringLiteral("KeepAspectRatio"), parent);
    c->setObjectName(QStringLiteral("chKeepAspectRatio"));
    c->setChecked(checked);
    return c;
}

// The colour chooser speaks Windows colours (0x00BBGGRR).
quint32 WindowsColor(TRpColor c)
{
    // Swaps the red and blue bytes and drops the alpha: 0xFF112233 becomes 0x00332211.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
TRpColor ArgbColor(quint32 w)
{
    // Swaps the bytes back and sets full alpha, as a Windows colour carries none: 0x00332211
    // becomes 0xFF112233.
    return 0xFF000000u | ((w & 0xFF) << 16) | (w & 0xFF00) | ((w >> 16) & 0xFF);
}

// The dialog's sample, painted as it prints.
class TSample : public QWidget {
public:
    // Holds a reference, not a copy, so the element must outlive the painting and changes made to
    // it show at the next repaint. The widget is 60 x 20 pixels of content with a margin of 4 on
    // each side.
    TSample(const TRpElement& e, QWidget* parent) : QWidget(parent), e_(e)
    {
        setFixedSize(60 + 8, 20 + 8);
    }
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // The drawing comes from the element's registered class, so the sample needs none of its
        // own. A class that is not registered leaves the plain white background.
        const TRpClassInfo* info = TRpElementRegistry::Instance().Find(e_.ClassId());
        if (!info)
            return;
        TRpEmitContext ctx;
        ctx.X = RpPixels(4);
        ctx.Y = RpPixels(4);
        ctx.Width = RpPixels(60);
        ctx.Height = RpPixels(20);
        TRpPage page;
        info->Emit(e_, ctx, page);
        p.setRenderHint(QPainter::Antialiasing);
        // The factor is 96 dots per inch over 25.4 millimetres per inch, about 3.78 pixels to the
        // millimetre.
        TRpPainterRenderer().Paint(page, p, 96.0 / 25.4);
    }
private:
    const TRpElement& e_;
};

} // namespace

// --- bar code ----------------------------------------------------------------------------------

TfmBarcode::TfmBarcode(TRpDesignerContext& context, TFqrBarCode& element, QWidget* parent)
    : QDialog(parent), element_(element)
{
    setObjectName(QStringLiteral("TfmBarcode"));
    setWindowTitle(QStringLiteral("Barcode "));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Barcode data"), this));
    auto* row = new QHBoxLayout;
    edText = new QLineEdit(element.Text, this);
    edText->setObjectName(QStringLiteral("edText"));
    btText = new QPushButton(QStringLiteral("..."), this);
    btText->setObjectName(QStringLiteral("btText"));
    row->addWidget(edText);
    row->addWidget(btText);
    layout->addLayout(row);
    chKeepAspectRatio = KeepAspect(this, element.KeepAspectRatio);
    layout->addWidget(chKeepAspectRatio);
    chAutoSize = new QCheckBox(QStringLiteral("AutoSize"), this);
    chAutoSize->setObjectName(QStringLiteral("chAutoSize"));
    chAutoSize->setEnabled(false);   // kept for its place; the size is the element's
    layout->addWidget(chAutoSize);
    layout->addWidget(OkCancel(this));
    // BlockChange locks the text together with its expression button; the aspect ratio can still
    // be changed.
    edText->setEnabled(!element.BlockChange);
    btText->setEnabled(!element.BlockChange);
    // The context is captured by reference and used at each click. The expression editor works on
    // a local copy, and the line edit takes it over only when EditExpression returns true.
    connect(btText, &QPushButton::clicked, this, [this, &context] {
        QString text = edText->text();
        if (context.EditExpression(this, text))
            edText->setText(text);
    });
}

void TfmBarcode::Apply()
{
    // Text is written even when BlockChange disabled the line edit; the user cannot have altered
    // it then, so the element gets back what the constructor loaded.
    element_.Text = edText->text();
    element_.KeepAspectRatio = chKeepAspectRatio->isChecked();
}

// --- data-bound bar code -------------------------------------------------------------------------

TfmDBBarcode::TfmDBBarcode(TRpDesignerContext& context, TFqrDBBarCode& element, QWidget* parent)
    : QDialog(parent), context_(context), element_(element)
{
    setObjectName(QStringLiteral("TfmDBBarcode"));
    const QStringList names = context.DataSetNames();
    dataSet_ = element.DataSet;
    // With a single dataset the combo box is hidden, so an element that names none is given that
    // one here; the user would have no means to choose it.
    if (names.size() < 2 && dataSet_.isEmpty() && !names.isEmpty())
        dataSet_ = names.first();
    const QString message = TRpDesignerContext::MessageDatafield();
    setWindowTitle(dataSet_.isEmpty() ? message : message + QLatin1Char(' ') + dataSet_);
    auto* form = new QFormLayout(this);
    cbDataSet = new QComboBox(this);
    cbDataSet->setObjectName(QStringLiteral("cbDataSet"));
    cbDataSet->addItems(names);
    cbDataSet->setCurrentIndex(std::max(0, int(names.indexOf(dataSet_))));
    form->addRow(cbDataSet);
    cbDataSet->setVisible(names.size() >= 2);
    cbField = new QComboBox(this);
    cbField->setObjectName(QStringLiteral("cbField"));
    form->addRow(cbField);
    chKeepAspectRatio = KeepAspect(this, element.KeepAspectRatio);
    form->addRow(chKeepAspectRatio);
    form->addRow(OkCancel(this));
    cbDataSet->setEnabled(!element.BlockChange);
    cbField->setEnabled(!element.BlockChange);

    // The first fill comes before the connection below, so setting up the lists does not run the
    // handler. The element stores a field name only, hence the empty label.
    FillFields(element.DataField, QString());
    connect(cbDataSet, &QComboBox::currentIndexChanged, this, [this] {
        // Keep the field chosen, by name or label, when the other dataset has it.
        const int i = cbField->currentIndex();
        // Name and label must be taken before FillFields clears both fields_ and the combo box. An
        // empty box has index -1 and gives an empty name.
        const QString name = i >= 0 && i < int(fields_.size()) ? fields_[size_t(i)].Name : QString();
        const QString label = cbField->currentText();
        dataSet_ = cbDataSet->currentText();
        const QString message = TRpDesignerContext::MessageDatafield();
        setWindowTitle(message + QLatin1Char(' ') + dataSet_);
        FillFields(name, label);
    });
}

// Lists the visible fields of dataSet_ and selects the first whose name or label equals, ignoring
// case, either of the two to keep. With keepName "PRICE" and a third visible field named "Price",
// index 2 is selected; without a match it is the first field. Hidden fields go into neither list,
// so a combo box index is also an index into fields_.
void TfmDBBarcode::FillFields(const QString& keepName, const QString& keepLabel)
{
    fields_.clear();
    cbField->clear();
    const auto same = [&](const QString& a) {
        // An empty name is refused first, because it would equal an empty keepLabel and select a
        // field nobody asked for.
        return !a.isEmpty() && (a.toUpper() == keepName.toUpper() || a.toUpper() == keepLabel.toUpper());
    };
    int chosen = -1;
    for (const TRpFieldInfo& f : context_.Fields(dataSet_)) {
        if (!f.Visible)
            continue;
        const QString label = f.Label.isEmpty() ? f.Name : f.Label;
        // The count before addItem is the index this field is about to get. The test on chosen
        // lets the first match win.
        if (chosen < 0 && (same(f.Name) || same(label)))
            chosen = cbField->count();
        fields_.push_back(f);
        cbField->addItem(label);
    }
    if (cbField->count() > 0)
        cbField->setCurrentIndex(std::max(0, chosen));
}

void TfmDBBarcode::Apply()
{
    // The dataset when there was a choice, or the only one for an element without any.
    if (context_.DataSetNames().size() >= 2 || element_.DataSet.isEmpty())
        element_.DataSet = dataSet_;
    element_.KeepAspectRatio = chKeepAspectRatio->isChecked();
    // With no field listed the index is -1 and the element keeps its former DataField. What is
    // stored is the field's name, not the label shown.
    const int i = cbField->currentIndex();
    if (i >= 0 && i < int(fields_.size()))
        element_.DataField = fields_[size_t(i)].Name;
}

// --- rounded rectangle -----------------------------------------------------------------------------

TfmRoundRectEx::TfmRoundRectEx(TFqrRoundRectEx& element, QWidget* parent)
    : QDialog(parent), element_(element), sample_(static_cast<TFqrRoundRectEx*>(element.Clone().release()))
{
    // sample_ is a clone owned by the dialog, so trying out values does not touch the element
    // before Apply. The controls are created and filled before any of them is connected, because
    // Update reads them all and must not run on a half-built dialog.
    setObjectName(QStringLiteral("TfmRoundRectEx"));
    setWindowTitle(QStringLiteral("Zaoblený obdélník"));
    // The sample at 60 x 20; the element itself keeps its size.
    sample_->Width = RpPixels(60);
    sample_->Height = RpPixels(20);
    auto* layout = new QVBoxLayout(this);

    auto* brush = new QGroupBox(QStringLiteral("Štětec"), this);
    auto* brushRow = new QHBoxLayout(brush);
    cbBrushStyle = new QComboBox(brush);
    cbBrushStyle->setObjectName(QStringLiteral("cbBrushStyle"));
    cbBrushStyle->addItems(BrushStyleWords());
    // The index is the enum value itself, here and in the pen's two boxes, and Update casts it
    // back. The words must therefore stay in the order of the enum, or the dialog would show one
    // style and set another.
    cbBrushStyle->setCurrentIndex(int(element.Brush.Style));
    btBrushColor = new QPushButton(QStringLiteral("&Barva ..."), brush);
    btBrushColor->setObjectName(QStringLiteral("btBrushColor"));
    brushRow->addWidget(cbBrushStyle);
    brushRow->addWidget(btBrushColor);
    layout->addWidget(brush);

    auto* pen = new QGroupBox(QStringLiteral("Pero"), this);
    auto* penForm = new QFormLayout(pen);
    cbPenMode = new QComboBox(pen);
    cbPenMode->setObjectName(QStringLiteral("cbPenMode"));
    cbPenMode->addItems(PenModeWords());
    cbPenMode->setCurrentIndex(int(element.Pen.Mode));
    penForm->addRow(QStringLiteral("Mód"), cbPenMode);
    cbPenStyle = new QComboBox(pen);
    cbPenStyle->setObjectName(QStringLiteral("cbPenStyle"));
    cbPenStyle->addItems(PenStyleWords());
    cbPenStyle->setCurrentIndex(int(element.Pen.Style));
    penForm->addRow(QStringLiteral("Styl"), cbPenStyle);
    auto* widthRow = new QHBoxLayout;
    edPenWidth = new QLineEdit(QString::number(element.Pen.Width), pen);
    edPenWidth->setObjectName(QStringLiteral("edPenWidth"));
    // Allows up to three digits or none, so that the number can be cleared while typing. Empty
    // text and 0 get past the validator; Update and Apply pass over them.
    edPenWidth->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edPenWidth));
    btPenUp = new QPushButton(QStringLiteral("▲"), pen);
    btPenUp->setObjectName(QStringLiteral("btPenUp"));
    btPenDown = new QPushButton(QStringLiteral("▼"), pen);
    btPenDown->setObjectName(QStringLiteral("btPenDown"));
    widthRow->addWidget(edPenWidth);
    widthRow->addWidget(btPenUp);
    widthRow->addWidget(btPenDown);
    penForm->addRow(QStringLiteral("Šířka"), widthRow);
    btPenColor = new QPushButton(QStringLiteral("B&arva ..."), pen);
    btPenColor->setObjectName(QStringLiteral("btPenColor"));
    penForm->addRow(btPenColor);
    layout->addWidget(pen);

    auto* outline = new QHBoxLayout;
    rbBoth = new QRadioButton(QStringLiteral("&Celý obrys"), this);
    rbBoth->setObjectName(QStringLiteral("rbBoth"));
    rbBottom = new QRadioButton(QStringLiteral("&Spodní část"), this);
    rbBottom->setObjectName(QStringLiteral("rbBottom"));
    rbTop = new QRadioButton(QStringLiteral("&Horní část"), this);
    rbTop->setObjectName(QStringLiteral("rbTop"));
    outline->addWidget(rbBoth);
    outline->addWidget(rbBottom);
    outline->addWidget(rbTop);
    (element.Style == TStyleRect::srBottomLine ? rbBottom : element.Style == TStyleRect::srTopLine ? rbTop : rbBoth)
        ->setChecked(true);
    layout->addLayout(outline);
    // The preview refers to *sample_, so the sample is changed in place and must not be replaced
    // by another object.
    preview_ = new TSample(*sample_, this);
    layout->addWidget(preview_, 0, Qt::AlignHCenter);
    layout->addWidget(OkCancel(this));

    // Text that is no number counts as 0. From an empty field both buttons therefore give 1: up by
    // 0 + 1, down because max lifts -1 to 1.
    const auto width = [this] {
        bool ok = false;
        const int w = edPenWidth->text().toInt(&ok);
        return ok ? w : 0;
    };
    connect(btPenUp, &QPushButton::clicked, this, [this, width] { edPenWidth->setText(QString::number(std::max(1, width() + 1))); });
    connect(btPenDown, &QPushButton::clicked, this, [this, width] { edPenWidth->setText(QString::number(std::max(1, width() - 1))); });
    // Takes the sample's colour by reference and writes it only when PickColor returns true, so a
    // cancelled chooser also keeps the colour's alpha. No control holds the colour; until Apply
    // the sample is its only place.
    const auto pick = [this](TRpColor& c) {
        quint32 w = WindowsColor(c);
        if (ui::PickColor(w))
            c = ArgbColor(w);
        Update();
    };
    connect(btBrushColor, &QPushButton::clicked, this, [this, pick] { pick(sample_->Brush.Color); });
    connect(btPenColor, &QPushButton::clicked, this, [this, pick] { pick(sample_->Pen.Color); });
    for (QComboBox* c : {cbBrushStyle, cbPenMode, cbPenStyle})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { Update(); });
    connect(edPenWidth, &QLineEdit::textChanged, this, [this] { Update(); });
    // Changing the outline toggles two buttons and so calls Update twice. It reads the controls
    // afresh each time, so the last call leaves the right state.
    for (QRadioButton* r : {rbBoth, rbBottom, rbTop})
        connect(r, &QRadioButton::toggled, this, [this] { Update(); });
}

// Brings the sample in line with the controls and schedules a repaint. The colours are missing
// here because pick writes them straight into the sample. An empty or zero width leaves the last
// valid one: when 3 is cleared and 12 typed in its place, the sample's width goes 3, 1, 12.
void TfmRoundRectEx::Update()
{
    sample_->Brush.Style = TRpBrushStyle(cbBrushStyle->currentIndex());
    sample_->Pen.Mode = TRpPenMode(cbPenMode->currentIndex());
    sample_->Pen.Style = TRpPenStyle(cbPenStyle->currentIndex());
    bool ok = false;
    const int w = edPenWidth->text().toInt(&ok);
    if (ok && w >= 1)
        sample_->Pen.Width = w;
    sample_->Style = rbBottom->isChecked() ? TStyleRect::srBottomLine
                     : rbTop->isChecked()  ? TStyleRect::srTopLine
                                           : TStyleRect::srBothLine;
    preview_->update();
}

// Copies property by property and not the whole sample, whose Width and Height are those of the
// preview and would overwrite the element's own.
void TfmRoundRectEx::Apply()
{
    Update();
    element_.Brush = sample_->Brush;
    // The pen goes over without its width, since the sample may still hold one typed before the
    // field was cleared. With an element width of 2, typing 5 and clearing it leaves 5 in the
    // sample, yet the element must keep 2.
    element_.Pen.Color = sample_->Pen.Color;
    element_.Pen.Mode = sample_->Pen.Mode;
    element_.Pen.Style = sample_->Pen.Style;
    // An invalid width is ignored: the element keeps its own.
    bool ok = false;
    const int w = edPenWidth->text().toInt(&ok);
    if (ok && w >= 1)
        element_.Pen.Width = w;
    element_.Style = sample_->Style;
}

// --- hooks ---------------------------------------------------------------------------------------

bool EditAddonElement(TRpDesignerContext& context, QWidget* parent, TRpElement& element, bool& handled)
{
    // Set before the type tests and taken back only when none matches. A cancelled dialog thus
    // still counts as handled, and its false result means only that nothing was applied.
    handled = true;
    // A generic lambda, because Apply is no virtual of QDialog but a method that each of the three
    // classes declares for itself.
    const auto run = [](auto& dialog) {
        if (ui::RunModal(dialog) != QDialog::Accepted)
            return false;
        dialog.Apply();
        return true;
    };
    // dynamic_cast also accepts derived classes, so the data-bound bar code is tested before the
    // plain one; should the first derive from the second, the reverse order would open the wrong
    // dialog.
    if (auto* db = dynamic_cast<TFqrDBBarCode*>(&element)) {
        TfmDBBarcode d(context, *db, parent);
        return run(d);
    }
    if (auto* code = dynamic_cast<TFqrBarCode*>(&element)) {
        TfmBarcode d(context, *code, parent);
        return run(d);
    }
    if (auto* frame = dynamic_cast<TFqrRoundRectEx*>(&element)) {
        TfmRoundRectEx d(*frame, parent);
        return run(d);
    }
    handled = false;
    return false;
}

void InstallAddonDesignerHooks()
{
    auto& hooks = RpDesignerHooks();
    // Adapts the designer's call to InsertAddonElement. The dataset names and the report are read
    // from the context at each insertion and not captured here, so they are those of the report
    // being designed at that moment.
    hooks.InsertElement = [](int id, TRpDesignerContext& context, TRpBand& band, TRpLength left, TRpLength top) {
        return InsertAddonElement(id, context.DataSetNames(), context.Report(), band, left, top);
    };
    hooks.EditElement = EditAddonElement;
}

} // namespace orbela::reports
