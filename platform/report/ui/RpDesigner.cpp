/*
 * Lets the user edit a report template by mouse, keys, property grid and band dialog. The canvas
 * turns input into changes of the report, after which Rebuild lays the bands out again and refills
 * the display list that the canvas paints. Undo works on whole-template snapshots: Change takes
 * one around an edit, while a mouse drag takes its own at the press and pushes it at the release.
 * The selection and the current band are kept as names, so they outlive a report replaced by Undo.
 * The canvas's places are pointers into the report and need Rebuild straight after such a
 * replacement.
 */
#include "platform/report/ui/RpDesigner.h"

#include "platform/report/RpMeasurer.h"
#include "platform/report/RpRegistry.h"
#include "platform/report/RpTemplateIO.h"
#include "platform/report/ui/RpDesignCanvas.h"
#include "platform/report/ui/RpExpressionEditor.h"
#include "platform/report/ui/RpPainterRenderer.h"
#include "platform/report/ui/RpPreview.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "platform/ui/ui/ScreenArea.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orbela::report {

namespace {

// The name the property grid shows for a property (the template file keeps
// the property's own name); a property not listed shows its own name.
QString PropertyCaption(const QString& name)
{
    // Captions are not unique: keepAspect and keepAspectRatio both show "Zachovat poměr stran". A
    // row's property is therefore found by the name kept in its item, never by its caption.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("name"), QStringLiteral("Název")},
        {QStringLiteral("left"), QStringLiteral("Vlevo")},
        {QStringLiteral("top"), QStringLiteral("Nahoře")},
        {QStringLiteral("width"), QStringLiteral("Šířka")},
        {QStringLiteral("height"), QStringLiteral("Výška")},
        {QStringLiteral("alignment"), QStringLiteral("Zarovnání")},
        {QStringLiteral("fontFamily"), QStringLiteral("Písmo")},
        {QStringLiteral("fontSize"), QStringLiteral("Velikost písma")},
        {QStringLiteral("bold"), QStringLiteral("Tučné")},
        {QStringLiteral("italic"), QStringLiteral("Kurzíva")},
        {QStringLiteral("underline"), QStringLiteral("Podtržené")},
        {QStringLiteral("color"), QStringLiteral("Barva")},
        {QStringLiteral("autoSize"), QStringLiteral("Velikost podle obsahu")},
        {QStringLiteral("autoStretch"), QStringLiteral("Roztáhnout podle obsahu")},
        {QStringLiteral("wordWrap"), QStringLiteral("Zalamovat řádky")},
        {QStringLiteral("format"), QStringLiteral("Formát")},
        {QStringLiteral("enabled"), QStringLiteral("Tisknout")},
        {QStringLiteral("blockDelete"), QStringLiteral("Zákaz smazání")},
        {QStringLiteral("blockMove"), QStringLiteral("Zákaz přesunu")},
        {QStringLiteral("blockResize"), QStringLiteral("Zákaz změny velikosti")},
        {QStringLiteral("blockEdit"), QStringLiteral("Zákaz úprav")},
        {QStringLiteral("blockChange"), QStringLiteral("Zákaz změn")},
        {QStringLiteral("dataSet"), QStringLiteral("Datová sada")},
        {QStringLiteral("dataField"), QStringLiteral("Datové pole")},
        {QStringLiteral("text"), QStringLiteral("Text")},
        {QStringLiteral("caption"), QStringLiteral("Popis")},
        {QStringLiteral("expression"), QStringLiteral("Výraz")},
        {QStringLiteral("resetAfterPrint"), QStringLiteral("Nulovat po tisku")},
        {QStringLiteral("penWidth"), QStringLiteral("Šířka čáry")},
        {QStringLiteral("penColor"), QStringLiteral("Barva čáry")},
        {QStringLiteral("brushColor"), QStringLiteral("Barva výplně")},
        {QStringLiteral("shape"), QStringLiteral("Tvar")},
        {QStringLiteral("style"), QStringLiteral("Styl")},
        {QStringLiteral("curve"), QStringLiteral("Zaoblení")},
        {QStringLiteral("stretch"), QStringLiteral("Roztáhnout")},
        {QStringLiteral("keepAspect"), QStringLiteral("Zachovat poměr stran")},
        {QStringLiteral("keepAspectRatio"), QStringLiteral("Zachovat poměr stran")},
        {QStringLiteral("center"), QStringLiteral("Na střed")},
        {QStringLiteral("showText"), QStringLiteral("Zobrazit text")},
    };
    return captions.value(name, name);
}

// The Czech word the grid shows for a value of a yes/no or choice property;
// the template keeps the property's own word. Any other value shows as it is.
const QHash<QString, QString>& ValueCaptions()
{
    // ValueOfCaption searches this table backwards, so two choices of one property must not share
    // a caption: the one listed first in the property would win.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("true"), QStringLiteral("ano")},
        {QStringLiteral("false"), QStringLiteral("ne")},
        {QStringLiteral("left"), QStringLiteral("vlevo")},
        {QStringLiteral("center"), QStringLiteral("na střed")},
        {QStringLiteral("right"), QStringLiteral("vpravo")},
        {QStringLiteral("rect"), QStringLiteral("obdélník")},
        {QStringLiteral("hline"), QStringLiteral("vodorovná čára")},
        {QStringLiteral("vline"), QStringLiteral("svislá čára")},
        {QStringLiteral("roundRect"), QStringLiteral("zaoblený obdélník")},
        {QStringLiteral("bothLine"), QStringLiteral("obě čáry")},
        {QStringLiteral("bottomLine"), QStringLiteral("dolní čára")},
        {QStringLiteral("topLine"), QStringLiteral("horní čára")},
    };
    return captions;
}

// Only these types go through the word table. A text property that happens to hold "left" is shown
// as typed, not as "vlevo".
bool HasWords(const TRpProperty& p)
{
    return p.Type == TRpPropertyType::Bool || p.Type == TRpPropertyType::Choice;
}

// A length or a decimal number reads with the Czech decimal comma in the
// grid; the template keeps its decimal point.
bool HasDecimals(const TRpProperty& p)
{
    return p.Type == TRpPropertyType::Length || p.Type == TRpPropertyType::Double;
}

// A stored length "12.5" shows as "12,5", and a Boolean "true" as "ano". The replacement is
// limited to decimal types, so a point inside a text stays.
QString ValueCaption(const TRpProperty& p, const QString& value)
{
    if (HasDecimals(p))
        return QString(value).replace(QLatin1Char('.'), QLatin1Char(','));
    return HasWords(p) ? ValueCaptions().value(value, value) : value;
}

// The property's own word for a text typed into the grid: a Czech word shown
// for one of its values (in any case), else the text as typed; a number
// typed with a decimal comma or point.
QString ValueOfCaption(const TRpProperty& p, const QString& text)
{
    // The way back from ValueCaption: " 12,5 " becomes "12.5". Whether the result is a number at
    // all is left to the property's Set.
    if (HasDecimals(p))
        return text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (!HasWords(p))
        return text;
    const QString typed = text.trimmed();
    const QStringList own = p.Type == TRpPropertyType::Bool
                                ? QStringList{QStringLiteral("true"), QStringLiteral("false")}
                                : p.Choices;
    // " ANO " is trimmed and matches the caption "ano" of "true", so "true" is returned. A typed
    // "true" matches no caption and is returned below as it stands, which is already the
    // property's own word.
    for (const QString& word : own)
        if (ValueCaptions().value(word, word).compare(typed, Qt::CaseInsensitive) == 0)
            return word;
    return text;
}

// The property of a row of the grid (its caption's item keeps the name).
QString PropertyOfRow(const QTableWidget& grid, int row)
{
    const QTableWidgetItem* item = grid.item(row, 0);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

} // namespace

// --- context and hooks -------------------------------------------------------------------------

std::vector<TRpFieldInfo> TRpDesignerContext::Fields(const QString& dataSet) const
{
    // A missing resolver, an unknown data set and one that is no longer alive all give an empty
    // list, so the caller has a single case to handle.
    std::vector<TRpFieldInfo> r;
    IRpDataset* ds = resolver_ ? resolver_->Find(dataSet) : nullptr;
    if (!ds || !ds->Alive())
        return r;
    for (int f = 0; f < ds->FieldCount(); ++f)
        r.push_back(ds->FieldInfo(f));
    return r;
}

// The expression is both input and output and is overwritten only when the editor is accepted. On
// cancel the caller's text stays as it was.
bool TRpDesignerContext::EditExpression(QWidget* parent, QString& expression) const
{
    TRpExpressionEditor editor(expression, names_, resolver_, report_.DataSet, parent);
    if (ui::RunModal(editor) != QDialog::Accepted)
        return false;
    expression = editor.Expression();
    return true;
}

// One set of hooks serves the whole process. The designer's constructor looks at InsertElement to
// decide which palette buttons to add, so a hook set after that brings no button to an open
// designer.
TRpDesignerHooks& RpDesignerHooks()
{
    static TRpDesignerHooks hooks;
    return hooks;
}

namespace {

constexpr TRpLength kStep = 100;   // an arrow key: 1 mm

// Rounds to whole millimetres, halves away from zero: 1249 gives 1200, 1250 gives 1300 and -1250
// gives -1300.
TRpLength Snap(double hmm)
{
    return TRpLength(std::lround(hmm / 100.0)) * 100;
}

} // namespace

QString RpBandCaption(const TRpBand& b)
{
    // Indexed by the value of TRpBandKind, so the order must follow the enum and a new kind needs
    // its caption at the same place.
    static const char* const names[] = {"Záhlaví stránky", "Záhlaví sloupců", "Pokračování", "Záhlaví skupiny",
                                        "Pata skupiny",    "Detail",          "Podřízená data", "Souhrn",
                                        "Pata stránky"};
    // The kind in Czech first; the band's own name (which expressions and
    // templates use) after it.
    const QString kind = QString::fromUtf8(names[int(b.Kind)]);
    // A detail named "TDetail" reads "Detail (TDetail)"; one with no name, or named just "Detail",
    // reads "Detail".
    return b.Name.isEmpty() || b.Name == kind ? kind : QStringLiteral("%1 (%2)").arg(kind, b.Name);
}

namespace {

// --- band dialog -----------------------------------------------------------------------------

// Adds a band or edits one: kind, name, height, and what its kind needs (the
// group's expression and new page, the dataset and master of a sub-detail, the
// detail's columns). "Skupina" adds a group header with its footer.
class TRpBandDialog : public QDialog {
public:
    // An entry of the kind list that is no band kind. It must stay outside the values of
    // TRpBandKind, which run from 0 to 8, because both are kept as item data of the same combo
    // box.
    static constexpr int kGroupPair = 100;

    // A null band means that a new one is to be added. Otherwise the fields are filled from the
    // band, which is kept by pointer and must live until the dialog has closed.
    TRpBandDialog(TRpDesigner& designer, TRpBand* band) : QDialog(&designer), designer_(designer), band_(band)
    {
        setObjectName(QStringLiteral("TRpBandDialog"));
        setWindowTitle(band ? QStringLiteral("Pruh %1").arg(band->Name) : QStringLiteral("Nový pruh"));
        auto* form = new QFormLayout(this);
        kind_ = new QComboBox(this);
        kind_->setObjectName(QStringLiteral("cbKind"));
        const TRpBandKind kinds[] = {TRpBandKind::PageHeader, TRpBandKind::ColumnHeader, TRpBandKind::Child,
                                     TRpBandKind::Detail,     TRpBandKind::SubDetail,    TRpBandKind::Summary,
                                     TRpBandKind::PageFooter, TRpBandKind::GroupHeader,  TRpBandKind::GroupFooter};
        kind_->addItem(QStringLiteral("Skupina (záhlaví a pata)"), kGroupPair);
        for (TRpBandKind k : kinds)
            kind_->addItem(RpBandKindName(k), int(k));
        form->addRow(QStringLiteral("Druh"), kind_);
        name_ = new QLineEdit(this);
        name_->setObjectName(QStringLiteral("edName"));
        form->addRow(QStringLiteral("Název"), name_);
        height_ = new QLineEdit(QStringLiteral("6"), this);
        height_->setObjectName(QStringLiteral("edHeight"));
        form->addRow(QStringLiteral("Výška (mm)"), height_);
        auto* exprRow = new QHBoxLayout;
        expression_ = new QLineEdit(this);
        expression_->setObjectName(QStringLiteral("edExpression"));
        auto* dots = new QPushButton(QStringLiteral("..."), this);
        dots->setObjectName(QStringLiteral("btExpression"));
        exprRow->addWidget(expression_);
        exprRow->addWidget(dots);
        form->addRow(QStringLiteral("Výraz"), exprRow);
        newPage_ = new QCheckBox(QStringLiteral("Nová stránka"), this);
        newPage_->setObjectName(QStringLiteral("chNewPage"));
        form->addRow(QString(), newPage_);
        dataSet_ = new QComboBox(this);
        dataSet_->setObjectName(QStringLiteral("cbDataSet"));
        // Editable, so a data set that the program does not list at design time can still be typed
        // in.
        dataSet_->setEditable(true);
        dataSet_->addItem(QString());
        dataSet_->addItems(designer.Context().DataSetNames());
        form->addRow(QStringLiteral("Data"), dataSet_);
        master_ = new QComboBox(this);
        master_->setObjectName(QStringLiteral("cbMaster"));
        master_->addItem(QString());
        // The edited band is left out, so it cannot be picked as its own master.
        for (const auto& b : designer.Report().Bands)
            if (b.get() != band)
                master_->addItem(b->Name);
        form->addRow(QStringLiteral("Nadřízený pruh"), master_);
        columns_ = new QSpinBox(this);
        columns_->setObjectName(QStringLiteral("seColumns"));
        columns_->setRange(1, 24);
        form->addRow(QStringLiteral("Sloupce"), columns_);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btOK"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
        form->addRow(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &TRpBandDialog::Accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(dots, &QPushButton::clicked, this, [this] {
            QString e = expression_->text();
            if (designer_.Context().EditExpression(this, e))
                expression_->setText(e);
        });
        connect(kind_, &QComboBox::currentIndexChanged, this, [this] { Enable(); });
        if (band) {
            kind_->setCurrentIndex(kind_->findData(int(band->Kind)));
            // The kind of an existing band is fixed: Accept has no step that changes it when band_
            // is set.
            kind_->setEnabled(false);
            name_->setText(band->Name);
            height_->setText(RpLengthText(band->Height));
            expression_->setText(band->Expression);
            newPage_->setChecked(band->NewPage);
            dataSet_->setCurrentText(band->DataSet);
            master_->setCurrentText(band->Master);
            columns_->setValue(band->Columns);
        }
        // A new band starts on the first list entry without any change of index after the
        // connection above, so the fields have to be switched once by hand.
        Enable();
    }

    QComboBox* kind_;
    QLineEdit* name_;
    QLineEdit* height_;
    QLineEdit* expression_;
    QCheckBox* newPage_;
    QComboBox* dataSet_;
    QComboBox* master_;
    QSpinBox* columns_;

private:
    int Kind() const { return kind_->currentData().toInt(); }
    // Decides which fields belong to the chosen kind. Accept asks these same enabled states what
    // to store, so a change here also changes what is written to the band.
    void Enable()
    {
        const int k = Kind();
        const bool group = k == kGroupPair || k == int(TRpBandKind::GroupHeader);
        expression_->setEnabled(group);
        newPage_->setEnabled(group);
        dataSet_->setEnabled(k == int(TRpBandKind::SubDetail));
        master_->setEnabled(k == int(TRpBandKind::SubDetail) || k == int(TRpBandKind::Child));
        columns_->setEnabled(k == int(TRpBandKind::Detail));
    }

    // The height and the name are checked before Change starts. Refused input therefore leaves the
    // report alone and the dialog open, with what was typed still in it.
    void Accept()
    {
        TRpLength height = 0;
        // RpParseLength turns "12.5" into 1250 and accepts negative lengths down to minus one
        // metre, so the sign needs its own test. Zero is allowed.
        if (!RpParseLength(height_->text(), height) || height < 0) {
            ui::MessageService().MessageBox(QStringLiteral("Výška pruhu musí být nezáporné číslo v milimetrech."),
                                            windowTitle(), ui::MB_OK | ui::MB_ICONWARNING);
            return;
        }
        TRpReport& r = designer_.Report();
        const QString wanted = name_->text().trimmed();
        // The name may be left empty: an edited band then keeps its name and a new one gets a
        // generated name.
        if (!wanted.isEmpty()) {
            const TRpBand* other = r.FindBand(wanted);
            // Bands and elements share one set of names, so both are searched. Finding the edited
            // band itself is no clash, which lets its name stay unchanged.
            if (!RpIsIdentifier(wanted) || (other && other != band_) || r.FindComponent(wanted)) {
                ui::MessageService().MessageBox(QStringLiteral("Název %1 nelze použít.").arg(wanted), windowTitle(),
                                                ui::MB_OK | ui::MB_ICONWARNING);
                return;
            }
        }
        designer_.Change([&] {
            // A disabled field is treated in two ways. Expression and new page are cleared, as
            // they have no meaning for the kind, while the data set, the master and the columns
            // are left as the band has them.
            const auto fill = [&](TRpBand& b) {
                b.Height = height;
                b.Expression = expression_->isEnabled() ? expression_->text() : QString();
                b.NewPage = newPage_->isEnabled() && newPage_->isChecked();
                if (dataSet_->isEnabled())
                    b.DataSet = dataSet_->currentText();
                if (master_->isEnabled())
                    (b.Kind == TRpBandKind::Child ? b.Parent : b.Master) = master_->currentText();
                if (columns_->isEnabled())
                    b.Columns = columns_->value();
            };
            if (band_) {
                if (!wanted.isEmpty())
                    band_->Name = wanted;
                fill(*band_);
                return;
            }
            const int k = Kind();
            if (k != kGroupPair) {
                const auto kind = TRpBandKind(k);
                // Without a typed name the base is "T" and the kind's name, such as "TpageHeader"
                // for a page header.
                TRpBand& b = r.AddBand(kind, r.MakeUniqueName(wanted, QStringLiteral("T") + RpBandKindName(kind)));
                fill(b);
                designer_.SetCurrentBand(b.Name);
                return;
            }
            // A group around the detail band, inside the groups already there.
            TRpBand* detail = r.DetailBand();
            const QString header = r.MakeUniqueName(wanted, QStringLiteral("TZahlaviSkupiny"));
            auto h = std::make_unique<TRpBand>(TRpBandKind::GroupHeader, header);
            fill(*h);
            h->DataBand = detail ? detail->Name : QString();
            auto f = std::make_unique<TRpBand>(TRpBandKind::GroupFooter, QString());
            f->Height = height;
            f->Header = header;
            auto& bands = r.Bands;
            auto at = detail ? std::find_if(bands.begin(), bands.end(), [detail](const auto& b) { return b.get() == detail; })
                             : bands.end();
            // insert invalidates older iterators, so the walk goes on from the one it returns. For
            // page header, detail, child, summary the group header goes in at index 1; the walk
            // then steps over the detail and its child, and the footer lands before the summary.
            // Without a detail band both go to the end.
            at = bands.insert(at, std::move(h)) + 1;
            if (at != bands.end())
                ++at;   // past the detail
            while (at != bands.end() && (*at)->Kind == TRpBandKind::Child)
                ++at;
            // Named only now, with the header already in the list, so the footer cannot receive
            // the name just given to the header.
            f->Name = r.MakeUniqueName(QString(), QStringLiteral("TPataSkupiny"));
            bands.insert(at, std::move(f));
            designer_.SetCurrentBand(header);
        });
        accept();
    }

    TRpDesigner& designer_;
    TRpBand* band_;
};

} // namespace

// --- canvas ------------------------------------------------------------------------------------

TRpDesignCanvas::TRpDesignCanvas(TRpDesigner& designer) : QWidget(nullptr), designer_(designer)
{
    setObjectName(QStringLiteral("TRpDesignCanvas"));
    // Strong focus lets both a click and Tab bring the focus here, which the arrow, Delete and
    // Enter keys need.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, so mouseMoveEvent does not
    // run for a mere hover.
    setMouseTracking(false);
    // Tells Qt not to clear the background before painting. paintEvent must therefore cover the
    // whole exposed area itself, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// 2540 hundredths of a millimetre make an inch, drawn as 96 pixels at 100 % zoom. That is about
// 0.0378 pixels a hundredth, so 10 mm take about 38 pixels.
double TRpDesignCanvas::Scale() const
{
    return designer_.Zoom() / 100.0 * 96.0 / 2540.0;
}

// Both edges are rounded from the model and the width follows from them, so touching boxes neither
// overlap nor leave a gap. At 100 % a box from 0 to 1000 covers pixels 22 to 59 and its right
// neighbour starts at 60.
QRect TRpDesignCanvas::ToPixels(TRpLength x, TRpLength y, TRpLength w, TRpLength h) const
{
    const double s = Scale();
    const int x0 = kRuler + int(std::lround(x * s)), y0 = kRuler + int(std::lround(y * s));
    return QRect(QPoint(x0, y0), QPoint(kRuler + int(std::lround((x + w) * s)) - 1, kRuler + int(std::lround((y + h) * s)) - 1));
}

// The inverse of ToPixels for one point, without rounding. The caller snaps the result where it
// needs whole millimetres.
QPointF TRpDesignCanvas::ToModel(const QPoint& p) const
{
    const double s = Scale();
    return QPointF((p.x() - kRuler) / s, (p.y() - kRuler) / s);
}

// Bands are matched by address, so the answer is right only if Relayout has run since bands were
// last added, removed or replaced. A band that is not laid out gives null.
const TRpDesignCanvas::TBandPlace* TRpDesignCanvas::PlaceOf(const TRpBand& band) const
{
    for (const TBandPlace& p : places_)
        if (p.Band == &band)
            return &p;
    return nullptr;
}

// An element's Left counts from the left margin and its Top from its band's body. With a margin of
// 1000, an element at Left 500 starts 1500 from the paper's edge.
QRect TRpDesignCanvas::ElementRect(const TRpBand& band, const TRpElement& e) const
{
    const TBandPlace* p = PlaceOf(band);
    if (!p)
        return {};
    return ToPixels(designer_.Report().Page.LeftMargin + e.Left, p->BodyTop + e.Top, std::max(e.Width, 1),
                    std::max(e.Height, 1));
}

// Adds the design view of one band's elements to page_. No data is read: texts show their caption,
// field name or expression, and the drawing is then left to the Emit of the element's registered
// class.
void TRpDesignCanvas::Emit(const TBandPlace& place)
{
    const TRpReport& r = designer_.Report();
    IRpTextMeasurer& measurer = RpTextMeasurer();
    for (const auto& ep : place.Band->Elements) {
        const TRpElement& e = *ep;
        TRpEmitContext ctx;
        ctx.X = r.Page.LeftMargin + e.Left;
        ctx.Y = place.BodyTop + e.Top;
        ctx.Width = e.Width;
        ctx.Height = e.Height;
        ctx.Band = place.Band->Kind;
        ctx.Instance = 1;
        ctx.Font = r.Font;
        // Elements of an unknown class have nothing that could draw them, so a grey box marks the
        // place they keep in the template.
        if (dynamic_cast<const TRpUnknownElement*>(&e)) {
            TRpItem i = ctx.MakeItem(TRpItemKind::Rect, e);
            i.Filled = true;
            i.BrushColor = kRpGrey;
            page_.Items.push_back(std::move(i));
            continue;
        }
        const TRpClassInfo* info = TRpElementRegistry::Instance().Find(e.ClassId());
        if (!info)
            continue;
        if (const auto* t = dynamic_cast<const TRpTextElement*>(&e)) {
            QString text;
            // A field without a data set of its own shows the report's: with report data set
            // "Orders" and field "Total" the text is "[Orders.Total]".
            if (const auto* l = dynamic_cast<const TRpLabel*>(&e))
                text = l->Caption;
            else if (const auto* d = dynamic_cast<const TRpDBText*>(&e))
                text = QStringLiteral("[%1.%2]").arg(d->DataSet.isEmpty() ? r.DataSet : d->DataSet, d->DataField);
            else if (const auto* x = dynamic_cast<const TRpExpr*>(&e))
                text = x->Expression;
            ctx.Font = t->EffectiveFont(r.Font);
            ctx.Value = TRpValue::Text(text);
            ctx.LineHeight = measurer.LineHeight(ctx.Font);
            // The lines cut to the box, so a long expression does not run over its neighbours.
            QStringList lines = RpWrapText(text, e.Width, t->WordWrap, ctx.Font, measurer);
            // Each step drops an eighth of the line, at least one character, so a line of 40
            // characters loses 5 at first. One character is left even in a box too narrow for it,
            // which also ends the loop.
            for (QString& line : lines)
                while (line.size() > 1 && measurer.TextWidth(line, ctx.Font) > e.Width)
                    line.chop(std::max<qsizetype>(1, line.size() / 8));
            ctx.Text = lines.join(QLatin1Char('\n'));
        }
        info->Emit(e, ctx, page_);
    }
}

// Rebuilds places_ and page_ from nothing. It must run after a change to the list of bands, since
// places_ holds plain pointers to them, and after a change of height, position or zoom.
void TRpDesignCanvas::Relayout()
{
    const TRpReport& r = designer_.Report();
    places_.clear();
    page_ = TRpPage();
    page_.Number = 1;
    TRpLength y = 0;
    // Each band takes its title strip and then its body. A first band 600 high has its title at 0,
    // its body from 450 to 1050, and the next title starts at 1050.
    for (const auto& b : r.Bands) {
        TBandPlace p;
        p.Band = b.get();
        p.TitleTop = y;
        p.BodyTop = y + kTitle;
        p.BodyBottom = p.BodyTop + b->Height;
        y = p.BodyBottom;
        places_.push_back(p);
    }
    // Leaves 10 mm of empty paper under the last band, so its lower edge can be dragged further
    // down.
    height_ = y + 1000;
    page_.Width = r.Page.Width();
    page_.Height = height_;
    for (const TBandPlace& p : places_)
        Emit(p);
    const QRect all = ToPixels(0, 0, page_.Width, height_);
    // The scroll area takes its range from the widget's size, so the size has to follow the zoom
    // and the height of the bands. The 12 pixels leave a border beyond the paper.
    setFixedSize(all.right() + 12, all.bottom() + 12);
    update();
}

void TRpDesignCanvas::PaintRulers(QPainter& p, const QRect& clip)
{
    const double s = Scale();
    p.fillRect(QRect(0, 0, width(), kRuler), QColor(0xF0, 0xF0, 0xF0));
    p.fillRect(QRect(0, 0, kRuler, height()), QColor(0xF0, 0xF0, 0xF0));
    p.setPen(Qt::black);
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    // With a left margin of 1000 the loop below starts at mm -10, the paper's edge, and mm 0 falls
    // on the margin.
    const TRpLength left = designer_.Report().Page.LeftMargin;
    // The top ruler counts from the left margin, the side ruler from each band's top.
    for (int mm = -int(left / 100); mm * 100 + left <= page_.Width; ++mm) {
        const int x = kRuler + int(std::lround((left + mm * 100) * s));
        // A label is drawn beside its tick, so a tick just outside the exposed area may still have
        // text reaching into it. The 20 pixels keep those.
        if (x < clip.left() - 20 || x > clip.right() + 20)
            continue;
        const int len = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
        p.drawLine(x, kRuler - len, x, kRuler - 1);
        if (mm % 10 == 0 && mm != 0)
            p.drawText(x + 2, 10, QString::number(mm));
    }
    for (const TBandPlace& place : places_) {
        // The count starts again in each band, since an element's Top is measured from there. A
        // band 600 high gets ticks 0 to 6, and one of no height a single tick.
        for (int mm = 0; mm * 100 <= place.Band->Height; ++mm) {
            const int y = kRuler + int(std::lround((place.BodyTop + mm * 100) * s));
            if (y < clip.top() - 20 || y > clip.bottom() + 20)
                continue;
            const int len = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
            p.drawLine(kRuler - len, y, kRuler - 1, y);
            if (mm % 10 == 0 && mm != 0)
                p.drawText(1, y + 10, QString::number(mm));
        }
    }
}

// The layers go from back to front: paper and margins, band titles, elements, frames and handles,
// rubber band, rulers. Nothing is laid out here; the places and the page come from the last
// Relayout.
void TRpDesignCanvas::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect clip = event->rect();
    p.fillRect(clip, QColor(0xA0, 0xA0, 0xA0));
    const TRpReport& r = designer_.Report();
    const QRect paper = ToPixels(0, 0, page_.Width, height_);
    p.fillRect(paper, Qt::white);
    // Margins.
    p.setPen(QPen(QColor(0xC0, 0xC0, 0xFF), 1, Qt::DotLine));
    const QRect body = ToPixels(r.Page.LeftMargin, 0, page_.Width - r.Page.LeftMargin - r.Page.RightMargin, height_);
    p.drawLine(body.topLeft(), body.bottomLeft());
    p.drawLine(body.topRight(), body.bottomRight());
    // Title strips and band edges.
    QFont titleFont = font();
    // At 100 % a title strip is about 17 pixels high and gets an 11 pixel font. At 50 % the sum
    // would give 5, so the lower limit of 8 applies.
    titleFont.setPixelSize(std::max(8, int(kTitle * Scale() * 0.7)));
    for (const TBandPlace& place : places_) {
        const QRect title = ToPixels(0, place.TitleTop, page_.Width, kTitle);
        const bool current = designer_.CurrentBand() == place.Band;
        p.fillRect(title, current ? QColor(0xC8, 0xD8, 0xF0) : QColor(0xE8, 0xE8, 0xE8));
        p.setPen(Qt::black);
        p.setFont(titleFont);
        p.drawText(title.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, RpBandCaption(*place.Band));
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
        const int bottom = ToPixels(0, place.BodyBottom, 1, 1).top();
        p.drawLine(paper.left(), bottom, paper.right(), bottom);
    }
    // The elements as they print.
    p.save();
    p.translate(kRuler, kRuler);
    // Clip rectangles are given in the translated coordinates, so the exposed area is moved back
    // by the ruler's width to stay where it was.
    p.setClipRect(clip.translated(-kRuler, -kRuler));
    TRpPainterRenderer renderer;
    renderer.Paint(page_, p, Scale() * 100);
    p.restore();
    // Frames, alike for every element, and the selection.
    const QStringList selected = designer_.SelectedNames();
    for (const TBandPlace& place : places_) {
        for (const auto& e : place.Band->Elements) {
            const QRect rc = ElementRect(*place.Band, *e);
            // The handle and the outer selection frame are drawn beyond the element's box, so the
            // exposed area is widened by 4 pixels before an element is skipped.
            if (!rc.intersects(clip.adjusted(-4, -4, 4, 4)))
                continue;
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(TRpDesignerContext::FrameColor(), 1, TRpDesignerContext::FrameStyle()));
            p.drawRect(rc);
            if (selected.contains(e->Name, Qt::CaseInsensitive)) {
                p.setPen(QPen(QColor(0x00, 0x50, 0xC0), 1));
                p.drawRect(rc.adjusted(-1, -1, 1, 1));
                // The handle is 7 pixels square around the lower right corner, grey where the
                // element refuses resizing. The hit test in mousePressEvent uses a square one
                // pixel larger on each side.
                p.fillRect(QRect(rc.bottomRight() - QPoint(3, 3), QSize(7, 7)),
                           e->BlockResize ? QColor(0xA0, 0xA0, 0xA0) : QColor(0x00, 0x50, 0xC0));
            }
        }
    }
    if (drag_ == TDrag::Rubber) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(pressAt_, dragAt_).normalized());
    }
    // The rulers come last, so an element placed left of the paper's edge cannot cover them.
    PaintRulers(p, clip);
}

// The two pixels added below a body let its lower edge be caught from just underneath, where the
// next title already begins. The search runs from the top, so the upper band wins there.
const TRpDesignCanvas::TBandPlace* TRpDesignCanvas::BandAt(const QPoint& pt) const
{
    const double y = ToModel(pt).y();
    for (const TBandPlace& p : places_)
        if (y >= p.TitleTop && y < p.BodyBottom + 2 / Scale())
            return &p;
    return nullptr;
}

TRpElement* TRpDesignCanvas::ElementAt(const QPoint& pt, const TBandPlace** owner) const
{
    // Topmost first; an element may reach past its band's edge.
    for (auto p = places_.rbegin(); p != places_.rend(); ++p) {
        const auto& els = p->Band->Elements;
        // The box is widened by one pixel on each side, which makes thin lines easier to hit.
        for (auto it = els.rbegin(); it != els.rend(); ++it)
            if (ElementRect(*p->Band, **it).adjusted(-1, -1, 1, 1).contains(pt)) {
                if (owner)
                    *owner = &*p;
                return it->get();
            }
    }
    return nullptr;
}

// Decides what the press starts, in this order: a pending insert, the resize handle, the band's
// lower edge, an element, else a rubber band. The handle and the edge come before the element
// because they can lie on top of one.
void TRpDesignCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pt = event->position().toPoint();
    pressAt_ = dragAt_ = pt;

    dragDx_ = dragDy_ = 0;
    drag_ = TDrag::None;
    const TBandPlace* place = BandAt(pt);
    // A press outside the bands changes neither the selection nor a pending insert.
    if (!place)
        return;
    TRpBand& band = *place->Band;
    designer_.SetCurrentBand(band.Name);
    const QPointF m = ToModel(pt);
    if (designer_.armed_) {
        const int id = designer_.armed_;
        // Cleared before the insert, so one choice in the palette places at most one element, also
        // when the insert fails.
        designer_.armed_ = 0;
        // Snapped to whole millimetres and kept inside the margin: with a margin of 1000, a click
        // at 2260 gives 1260 and then 1300, while a click inside the margin area gives 0.
        const TRpLength left = std::max<TRpLength>(0, Snap(m.x() - designer_.Report().Page.LeftMargin));
        const TRpLength top = std::max<TRpLength>(0, Snap(m.y() - place->BodyTop));
        if (TRpElement* e = designer_.InsertElement(id, band, left, top))
            designer_.Select({e->Name});
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // The resize handle of a selected element.
    for (const TBandPlace& p : places_)
        for (const auto& e : p.Band->Elements) {
            if (!designer_.SelectedNames().contains(e->Name, Qt::CaseInsensitive))
                continue;
            const QRect rc = ElementRect(*p.Band, *e);
            if (QRect(rc.bottomRight() - QPoint(4, 4), QSize(9, 9)).contains(pt)) {
                drag_ = TDrag::Resize;
                // The template as it was before the drag. The moves change the report directly, so
                // this is the only state that the release can hand to undo.
                dragSnapshot_ = TRpTemplateIO::Write(designer_.Report());
                return;
            }
        }
    // The band's lower edge sets its height.
    const int edge = ToPixels(0, place->BodyBottom, 1, 1).top();
    // The edge can be caught within 3 pixels. The band comes from BandAt, so it is the band above
    // the edge that changes height.
    if (std::abs(pt.y() - edge) <= 3) {
        drag_ = TDrag::BandHeight;
        dragBand_ = &band;
        dragSnapshot_ = TRpTemplateIO::Write(designer_.Report());
        return;
    }
    if (TRpElement* e = ElementAt(pt)) {
        QStringList sel = designer_.SelectedNames();
        // Shift adds the element to the selection or takes it out, and starts no drag.
        if (shift) {
            if (sel.contains(e->Name, Qt::CaseInsensitive))
                sel.removeAll(e->Name);
            else
                sel << e->Name;
            designer_.Select(sel);
            return;
        }
        // Pressing on an element that is already selected keeps the whole selection, so that
        // several elements can be dragged together.
        if (!sel.contains(e->Name, Qt::CaseInsensitive))
            designer_.Select({e->Name});
        drag_ = TDrag::Move;
        dragSnapshot_ = TRpTemplateIO::Write(designer_.Report());
        return;
    }
    // A press on empty ground clears the selection; with Shift it stays, and the release adds to
    // it.
    if (!shift)
        designer_.Select({});
    drag_ = TDrag::Rubber;
}

// Applies a drag step by step. The offset is always counted from the press, and dragDx_ and
// dragDy_ hold what was applied before, so rounding errors cannot add up: at a total of 300 after
// 200, only 100 more is applied.
void TRpDesignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    dragAt_ = pt;
    const double s = Scale();
    const TRpLength dx = Snap((pt.x() - pressAt_.x()) / s), dy = Snap((pt.y() - pressAt_.y()) / s);
    switch (drag_) {
    case TDrag::Move:
    case TDrag::Resize:
        // Movements that stay within the same millimetre are skipped, which spares a rebuild of
        // the page and the grid.
        if (dx != dragDx_ || dy != dragDy_) {
            designer_.MoveRaw(dx - dragDx_, dy - dragDy_, drag_ == TDrag::Resize);
            dragDx_ = dx;
            dragDy_ = dy;
        }
        break;
    case TDrag::BandHeight:
        if (dragBand_ && dy != dragDy_) {
            dragBand_->Height = std::max<TRpLength>(0, dragBand_->Height + dy - dragDy_);
            dragDy_ = dy;
            // MoveRaw rebuilds by itself, but here the height is set directly, so the bands below
            // have to be laid out again.
            designer_.Rebuild();
        }
        break;
    case TDrag::Rubber: update(); break;
    case TDrag::None: break;
    }
}

// Ends the gesture. Moving, resizing and a changed band height become one undo step however many
// move events they took; the rubber band only selects.
void TRpDesignCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    const TDrag drag = drag_;
    drag_ = TDrag::None;
    dragBand_ = nullptr;
    if (drag == TDrag::Rubber) {
        const QRect rubber = QRect(pressAt_, event->position().toPoint()).normalized();
        QStringList sel = (event->modifiers() & Qt::ShiftModifier) ? designer_.SelectedNames() : QStringList();
        // Touching the rubber band is enough; an element need not lie wholly inside. Names already
        // selected are not added twice.
        for (const TBandPlace& place : places_)
            for (const auto& e : place.Band->Elements)
                if (rubber.intersects(ElementRect(*place.Band, *e)) && !sel.contains(e->Name, Qt::CaseInsensitive))
                    sel << e->Name;
        designer_.Select(sel);
        update();
        return;
    }
    // A press and release without effect, or a drag refused by a blocked element, leaves the
    // template text equal and so adds no undo step.
    if ((drag == TDrag::Move || drag == TDrag::Resize || drag == TDrag::BandHeight)
        && dragSnapshot_ != TRpTemplateIO::Write(designer_.Report()))
        designer_.PushUndo(dragSnapshot_);
    dragSnapshot_.clear();
}

// Replaces the default handler, which would treat the second click as another press. No drag is
// therefore started before the editor opens.
void TRpDesignCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if (TRpElement* e = ElementAt(pt)) {
        designer_.Select({e->Name});
        designer_.EditElement(*e);
        return;
    }
    const TBandPlace* place = BandAt(pt);
    // Only the title strip opens the band dialog; a double click on empty ground in the body does
    // nothing.
    if (place && ToModel(pt).y() < place->BodyTop) {
        designer_.EditBand(*place->Band);
    }
}

// Arrows move the selection by 1 mm, and with Shift they change its size. Each key event goes
// through Change and is an undo step of its own if it altered something.
void TRpDesignCanvas::keyPressEvent(QKeyEvent* event)
{

    const bool resize = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left: designer_.MoveSelected(-kStep, 0, resize); break;
    case Qt::Key_Right: designer_.MoveSelected(kStep, 0, resize); break;
    case Qt::Key_Up: designer_.MoveSelected(0, -kStep, resize); break;
    case Qt::Key_Down: designer_.MoveSelected(0, kStep, resize); break;
    case Qt::Key_Delete: designer_.DeleteSelected(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QStringList sel = designer_.SelectedNames();
        // Enter opens the editor only for a single selected element, as there is no common editing
        // of several.
        if (sel.size() == 1)
            if (TRpElement* e = designer_.Report().FindComponent(sel.first()))
                designer_.EditElement(*e);
        break;
    }
    // Unhandled keys go to the base class, which lets the parent see them, so they must not be
    // accepted below.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// Returning true tells Qt that the key was used, so Tab stays in the canvas even when there is no
// element to go to.
bool TRpDesignCanvas::focusNextPrevChild(bool next)
{
    designer_.SelectNext(next);
    return true;
}

// --- designer --------------------------------------------------------------------------------

TRpDesigner::TRpDesigner(TReportDesignerDialogCore& owner, std::unique_ptr<TRpReport> report, QString path,
                         QWidget* parent)
    : ui::TDialog(parent), owner_(owner), report_(std::move(report)), path_(std::move(path))
{
    setObjectName(QStringLiteral("TRpDesigner"));
    setWindowTitle(QStringLiteral("Návrh sestavy - %1").arg(QFileInfo(path_).fileName()));
    context_ = std::make_unique<TRpDesignerContext>(*report_, owner_.DataSetNames, owner_.Resolver());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("tbCommands"));
    const auto action = [&](const char* name, const QString& text, const QKeySequence& key, auto fn) {
        QAction* a = tools->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // Window scope makes the shortcuts work whichever child has the focus, the property
            // grid included.
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    action("acNew", QStringLiteral("&Nová"), QKeySequence(), [this] { NewReport(); });
    action("acSave", QStringLiteral("&Uložit"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Save(); });
    action("acUndo", QStringLiteral("&Zpět"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { Undo(); });
    action("acPreview", QStringLiteral("&Náhled"), QKeySequence(Qt::Key_F9), [this] { Preview(); });
    tools->addSeparator();
    action("acAddBand", QStringLiteral("Přidat &pruh"), QKeySequence(Qt::CTRL | Qt::Key_B), [this] { AddBand(); });
    action("acEditBand", QStringLiteral("Upravit p&ruh"), QKeySequence(), [this] {
        if (TRpBand* b = CurrentBand())
            EditBand(*b);
    });
    action("acRemoveBand", QStringLiteral("Odebrat pr&uh"), QKeySequence(), [this] { RemoveBand(); });
    tools->addSeparator();
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("cbZoom"));
    for (int z : {50, 75, 100, 150, 200})
        zoomBox_->addItem(QStringLiteral("%1 %").arg(z), z);
    zoomBox_->setCurrentIndex(2);
    // activated comes only from the user's choice. SetZoom can therefore set the box itself
    // without being called again.
    connect(zoomBox_, &QComboBox::activated, this, [this] { SetZoom(zoomBox_->currentData().toInt()); });
    tools->addWidget(zoomBox_);
    layout->addWidget(tools);

    palette_ = new QToolBar(this);
    palette_->setObjectName(QStringLiteral("tbPalette"));
    for (const QString& id : TRpElementRegistry::Instance().ClassIds()) {
        const TRpClassInfo* info = TRpElementRegistry::Instance().Find(id);
        // Classes without a positive insert id get no button. Ids above 100 are made by the
        // program's InsertElement hook, so without that hook their buttons are left out.
        if (!info || info->InsertId <= 0 || (info->InsertId > 100 && !RpDesignerHooks().InsertElement))
            continue;
        QAction* a = palette_->addAction(info->Caption.isEmpty() ? id : info->Caption);
        a->setObjectName(QStringLiteral("pal") + id);
        a->setToolTip(QStringLiteral("Vložit: klepněte do pruhu"));
        const int insertId = info->InsertId;
        connect(a, &QAction::triggered, this, [this, insertId] { ArmInsert(insertId); });
    }
    layout->addWidget(palette_);

    auto* split = new QSplitter(this);
    scroll_ = new QScrollArea(split);
    canvas_ = new TRpDesignCanvas(*this);
    scroll_->setWidget(canvas_);
    scroll_->setBackgroundRole(QPalette::Dark);
    grid_ = new QTableWidget(0, 2, split);
    grid_->setObjectName(QStringLiteral("tgProperties"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Vlastnost"), QStringLiteral("Hodnota")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    split->addWidget(scroll_);
    split->addWidget(grid_);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    split->setSizes({4000, 1000});
    layout->addWidget(split, 1);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lbStatus"));
    layout->addWidget(status_);

    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // The signal also comes while RefreshGrid fills the cells; without this guard, filling
        // would write the values back as edits.
        if (fillingGrid_ || item->column() != 1 || selection_.size() != 1)
            return;
        TRpElement* e = Find(selection_.first());
        const QString property = PropertyOfRow(*grid_, item->row());
        // A refused value is still standing in the cell, so the grid is filled again from the
        // element.
        if (e && !SetProperty(*e, property, item->text()))
            RefreshGrid();
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // An expression is edited in the expression editor.
        if (selection_.size() != 1 || PropertyOfRow(*grid_, row) != QLatin1String("expression"))
            return;
        TRpElement* e = Find(selection_.first());
        QString text = grid_->item(row, 1)->text();
        // The editor works on a copy of the cell's text, and only an accepted result goes to the
        // element, through the same checks and undo as a typed value.
        if (e && !e->BlockEdit && context_->EditExpression(this, text))
            SetProperty(*e, QStringLiteral("expression"), text);
    });
    if (!report_->Bands.empty())
        currentBand_ = report_->Bands.front()->Name;
    resize(1200, 860);
    ui::KeepOnScreenWhenShown(*this);
    // Needed before the dialog is shown: until then the canvas has no places and no size.
    Rebuild();
    canvas_->setFocus();
}

TRpDesigner::~TRpDesigner() = default;

TRpElement* TRpDesigner::Find(const QString& name) const
{
    return report_->FindComponent(name);
}

QStringList TRpDesigner::SelectedNames() const
{
    return selection_;
}

// Makes the given names the selection, leaving out those with no element and taking the element's
// own spelling. The band of the first selected element becomes current; an empty selection leaves
// the current band as it was.
void TRpDesigner::Select(const QStringList& names)
{
    const QStringList wanted = names;   // names may be the selection itself
    selection_.clear();
    for (const QString& n : wanted)
        if (TRpElement* e = Find(n))
            selection_ << e->Name;
    for (const auto& b : report_->Bands)
        for (const auto& e : b->Elements)
            if (!selection_.isEmpty() && e->Name == selection_.first())
                currentBand_ = b->Name;
    RefreshGrid();
    canvas_->update();
}

void TRpDesigner::SelectNext(bool forward)
{
    QStringList order;
    for (const TRpDesignCanvas::TBandPlace& place : canvas_->Places()) {
        std::vector<const TRpElement*> elements;
        for (const auto& e : place.Band->Elements)
            elements.push_back(e.get());
        // Walks each band by rows from the top and within a row from the left. Elements at the
        // same position keep their order in the band.
        std::stable_sort(elements.begin(), elements.end(), [](const TRpElement* a, const TRpElement* b) {
            return a->Top != b->Top ? a->Top < b->Top : a->Left < b->Left;
        });
        for (const TRpElement* e : elements)
            order << e->Name;
    }
    if (order.isEmpty())
        return;
    const qsizetype at = selection_.isEmpty() ? -1 : order.indexOf(selection_.first());
    const qsizetype n = order.size();
    // Going back adds n - 1 instead of subtracting 1, so the remainder never turns negative: of 3
    // elements, back from index 0 leads to (0 + 2) % 3 = 2. Without a selection the walk starts at
    // the first or the last element.
    const qsizetype to = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    Select({order.at(to)});
    const QRect r = ElementRect(order.at(to));
    scroll_->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 20, r.height() / 2 + 20);
}

TRpBand* TRpDesigner::CurrentBand() const
{
    return report_->FindBand(currentBand_);
}

void TRpDesigner::SetCurrentBand(const QString& name)
{
    currentBand_ = name;
    canvas_->update();
}

void TRpDesigner::Status(const QString& text)
{
    status_->setText(text);
}

QString TRpDesigner::StatusText() const
{
    return status_->text();
}

// The context is built over the current report, so it is made anew together with the layout. Code
// that replaces report_ must call this before the canvas uses its places again.
void TRpDesigner::Rebuild()
{
    context_ = std::make_unique<TRpDesignerContext>(*report_, owner_.DataSetNames, owner_.Resolver());
    canvas_->Relayout();
}

const TRpPage& TRpDesigner::DesignPage() const
{
    return canvas_->Page();
}

void TRpDesigner::PushUndo(const QByteArray& snapshot)
{
    undo_.push_back(snapshot);
    modified_ = true;
}

// The way for an edit to become undoable. The report is written out before and after, and a step
// is stored only if the two differ, so an edit without effect leaves undo and modified_ alone.
// Pointers to elements or bands that the edit removes are invalid afterwards.
void TRpDesigner::Change(const std::function<void()>& change)
{
    const QByteArray before = TRpTemplateIO::Write(*report_);
    change();
    if (TRpTemplateIO::Write(*report_) != before)
        PushUndo(before);
    // Selecting the same names again drops those that the edit removed and refreshes the grid with
    // the new values.
    Select(selection_);
    Rebuild();
}

void TRpDesigner::Restore(const QByteArray& snapshot)
{
    report_ = TRpTemplateIO::Parse(snapshot, path_);
    // Comes directly after the replacement, because the context and the canvas's places still
    // refer to the report just freed. The selection is then looked up again by name.
    Rebuild();
    Select(selection_);
}

void TRpDesigner::Undo()
{
    if (undo_.empty())
        return;
    const QByteArray s = undo_.back();
    undo_.pop_back();
    Restore(s);
    // Undoing counts as a change too, since the file may hold a later state than the one restored.
    modified_ = true;
    Status(QStringLiteral("Změna vrácena."));
}

// On failure the message is shown and modified_ stays set, so closing still asks. savedOnce_ is
// never cleared here, as it tells the caller that the file was written at some time.
bool TRpDesigner::Save()
{
    try {
        TRpTemplateIO::Save(*report_, path_);
    } catch (const ERpError& e) {
        ui::MessageService().MessageBox(e.Message(), windowTitle(), ui::MB_OK | ui::MB_ICONERROR);
        return false;
    }
    modified_ = false;
    savedOnce_ = true;
    Status(QStringLiteral("Předloha uložena."));
    return true;
}

void TRpDesigner::NewReport()
{
    // Taken before the replacement, so Undo can bring the former report back.
    const QByteArray before = TRpTemplateIO::Write(*report_);
    report_ = owner_.NewReport();
    PushUndo(before);
    selection_.clear();
    currentBand_ = report_->Bands.empty() ? QString() : report_->Bands.front()->Name;
    Rebuild();
    RefreshGrid();
}

void TRpDesigner::Preview()
{
    // The hook runs on a copy: what it sets at run time never reaches the template.
    std::unique_ptr<TRpReport> copy;
    try {
        // Writing and parsing makes a full copy, read by the same code as a stored template.
        // Faults from the hook and from the preparation are shown by the handler below.
        copy = TRpTemplateIO::Parse(TRpTemplateIO::Write(*report_), path_);
        if (owner_.OnAfterLoad)
            owner_.OnAfterLoad(*copy);
        TRpDatasetResolver none;
        RpPreview(*copy, owner_.Resolver() ? *owner_.Resolver() : none, RpTextMeasurer(), true);
    } catch (const ERpError& e) {
        ui::MessageService().MessageBox(e.Message(), windowTitle(), ui::MB_OK | ui::MB_ICONERROR);
    }
}

bool TRpDesigner::AddBand()
{
    TRpBandDialog d(*this, nullptr);
    return ui::RunModal(d) == QDialog::Accepted;
}

bool TRpDesigner::EditBand(TRpBand& band)
{
    TRpBandDialog d(*this, &band);
    return ui::RunModal(d) == QDialog::Accepted;
}

void TRpDesigner::RemoveBand()
{
    TRpBand* band = CurrentBand();
    if (!band)
        return;
    // Copied, because erasing destroys the band while the comparison still needs its name for the
    // bands that follow.
    const QString name = band->Name;
    const bool header = band->Kind == TRpBandKind::GroupHeader;
    Change([&] {
        auto& bands = report_->Bands;
        std::erase_if(bands, [&](const auto& b) {
            // Removing a group header takes its footer along, since the footer refers to it by
            // name. Removing a footer leaves the header in place.
            return b->Name == name || (header && b->Kind == TRpBandKind::GroupFooter && b->Header == name);
        });
    });
    selection_.clear();
    currentBand_ = report_->Bands.empty() ? QString() : report_->Bands.front()->Name;
    Rebuild();
    RefreshGrid();
}

void TRpDesigner::DeleteSelected()
{
    QStringList kept;
    Change([&] {
        for (auto& b : report_->Bands)
            std::erase_if(b->Elements, [&](const auto& e) {
                if (!selection_.contains(e->Name, Qt::CaseInsensitive))
                    return false;
                // Blocked elements stay in the report and are collected, so that they remain
                // selected and can be named in the status line.
                if (e->BlockDelete) {
                    kept << e->Name;
                    return false;
                }
                return true;
            });
    });
    selection_ = kept;
    if (!kept.isEmpty())
        Status(QStringLiteral("Prvek %1 nelze odstranit.").arg(kept.join(QStringLiteral(", "))));
    RefreshGrid();
}

// Moves or resizes the selection without an undo step; the caller provides that, MoveSelected
// through Change and the canvas through its snapshot. Blocked elements are skipped and reported
// while the others still move. Returns false if no element could be treated.
bool TRpDesigner::MoveRaw(TRpLength dx, TRpLength dy, bool resize)
{
    bool any = false;
    QStringList refused;
    for (const QString& n : selection_) {
        TRpElement* e = Find(n);
        if (!e)
            continue;
        if (resize) {
            if (e->BlockResize) {
                refused << e->Name;
                continue;
            }
            // Sizes stop at 0 and at one metre: a width of 50 less 100 becomes 0, not -50.
            // Positions may be negative, which lets an element reach into the margin.
            e->Width = std::clamp(e->Width + dx, 0, kRpMaxLength);
            e->Height = std::clamp(e->Height + dy, 0, kRpMaxLength);
        } else {
            if (e->BlockMove) {
                refused << e->Name;
                continue;
            }
            e->Left = std::clamp(e->Left + dx, -kRpMaxLength, kRpMaxLength);
            e->Top = std::clamp(e->Top + dy, -kRpMaxLength, kRpMaxLength);
        }
        any = true;
    }
    if (!refused.isEmpty())
        Status((resize ? QStringLiteral("Prvek %1 nelze měnit ve velikosti.") : QStringLiteral("Prvek %1 nelze přesunout."))
                   .arg(refused.join(QStringLiteral(", "))));
    if (any) {
        Rebuild();
        RefreshGrid();
    }
    return any;
}

bool TRpDesigner::MoveSelected(TRpLength dx, TRpLength dy, bool resize)
{
    bool moved = false;
    Change([&] { moved = MoveRaw(dx, dy, resize); });
    return moved;
}

void TRpDesigner::ArmInsert(int insertId)
{
    armed_ = insertId;
    Status(QStringLiteral("Klepněte do pruhu, kam se má prvek vložit."));
}

// Adds an element of the given insert id at the position and returns it, or null with a message in
// the status line. The pointer stays good while the band grows, because the band holds its
// elements through unique pointers.
TRpElement* TRpDesigner::InsertElement(int insertId, TRpBand& band, TRpLength left, TRpLength top)
{
    TRpElement* made = nullptr;
    const QString bandName = band.Name;
    Change([&] {
        TRpBand* b = report_->FindBand(bandName);
        if (!b)
            return;
        // Ids above 100 belong to the program and go only to its hook; the registry loop below is
        // not tried for them.
        if (insertId > 100) {
            if (RpDesignerHooks().InsertElement)
                made = RpDesignerHooks().InsertElement(insertId, *context_, *b, left, top);
            return;
        }
        for (const QString& id : TRpElementRegistry::Instance().ClassIds()) {
            const TRpClassInfo* info = TRpElementRegistry::Instance().Find(id);
            if (info->InsertId != insertId)
                continue;
            auto e = info->Create();
            e->Name = report_->MakeUniqueName(QString(), QStringLiteral("T") + id);
            e->Left = left;
            e->Top = top;
            // A class that sets no size of its own gets 30 by 5 mm, so the new element can be seen
            // and grabbed.
            if (e->Width == 0)
                e->Width = 3000;
            if (e->Height == 0)
                e->Height = 500;
            // A new label shows its generated name, since an empty caption would leave nothing to
            // read on the page.
            if (auto* l = dynamic_cast<TRpLabel*>(e.get()))
                l->Caption = e->Name;
            b->Elements.push_back(std::move(e));
            made = b->Elements.back().get();
            return;
        }
    });
    if (!made)
        Status(QStringLiteral("Prvek nelze vložit."));
    return made;
}

// Offers the element to the program's hook first and otherwise leads the user to the property
// grid. False after the grid was opened means only that nothing has changed yet; edits made there
// go through SetProperty.
bool TRpDesigner::EditElement(TRpElement& element)
{
    const QString name = element.Name;
    if (element.BlockEdit) {
        Status(QStringLiteral("Prvek %1 nelze upravovat.").arg(name));
        return false;
    }
    if (RpDesignerHooks().EditElement) {
        // The hook alters the element directly and not within Change, so the snapshot and the
        // comparison are made here.
        const QByteArray before = TRpTemplateIO::Write(*report_);
        bool handled = false;
        const bool changed = RpDesignerHooks().EditElement(*context_, this, element, handled);
        if (handled) {
            if (changed && TRpTemplateIO::Write(*report_) != before)
                PushUndo(before);
            // The name is read again, because the hook may have renamed the element and the old
            // name would then select nothing.
            Select({element.Name});
            Rebuild();
            return changed;
        }
    }
    // The grid: its value column of the element.
    Select({name});
    grid_->setFocus();
    if (grid_->rowCount() > 0)
        grid_->setCurrentCell(0, 1);
    return false;
}

bool TRpDesigner::SetProperty(TRpElement& element, const QString& property, const QString& typed)
{
    const TRpClassInfo* info = TRpElementRegistry::Instance().Find(element.ClassId());
    const TRpProperty* p = info ? info->FindProperty(property) : nullptr;
    if (!p || element.BlockEdit)
        return false;
    const QString value = ValueOfCaption(*p, typed);
    if (p->Name == QLatin1String("name")) {
        const QString n = value.trimmed();
        TRpElement* other = report_->FindComponent(n);
        // The name must be an identifier that neither another element nor a band has. Typing the
        // element's own name again is accepted.
        if (!RpIsIdentifier(n) || (other && other != &element) || report_->FindBand(n)) {
            Status(QStringLiteral("Název %1 nelze použít.").arg(value));
            return false;
        }
    }
    const QString name = element.Name;
    bool ok = false;
    Change([&] {
        TRpElement* e = Find(name);
        // The value is first tried on a copy, so one that Set refuses cannot leave the real
        // element half changed.
        std::unique_ptr<TRpElement> trial = e->Clone();
        ok = p->Set(*trial, value);
        if (ok)
            ok = p->Set(*e, value);
        // The selection has to carry the new name before Change selects again, or the renamed
        // element would drop out of it.
        if (ok && p->Name == QLatin1String("name"))
            selection_.replaceInStrings(name, e->Name);
    });
    if (!ok)
        Status(QStringLiteral("Neplatná hodnota %1 vlastnosti %2.").arg(typed, PropertyCaption(p->Name)));
    return ok;
}

// Shows the properties of the one selected element. With none or several selected, or a class the
// registry does not know, the grid stays empty.
void TRpDesigner::RefreshGrid()
{
    fillingGrid_ = true;
    grid_->setRowCount(0);
    TRpElement* e = selection_.size() == 1 ? Find(selection_.first()) : nullptr;
    const TRpClassInfo* info = e ? TRpElementRegistry::Instance().Find(e->ClassId()) : nullptr;
    if (info) {
        grid_->setRowCount(int(info->Properties.size()));
        int row = 0;
        for (const TRpProperty& p : info->Properties) {
            auto* name = new QTableWidgetItem(PropertyCaption(p.Name));
            // The property's own name travels with the row; PropertyOfRow reads it back when the
            // cell is edited.
            name->setData(Qt::UserRole, p.Name);
            name->setFlags(Qt::ItemIsEnabled);
            grid_->setItem(row, 0, name);
            auto* value = new QTableWidgetItem(ValueCaption(p, p.Get(*e)));
            // Without the editable flag the values of a blocked element can be selected but not
            // typed over.
            if (e->BlockEdit)
                value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (HasWords(p)) {
                QStringList words;
                for (const QString& word : p.Type == TRpPropertyType::Bool
                                               ? QStringList{QStringLiteral("true"), QStringLiteral("false")}
                                               : p.Choices)
                    words << ValueCaption(p, word);
                // The words that may be typed, in the form the grid shows them, such as "ano, ne"
                // for a Boolean.
                value->setToolTip(words.join(QStringLiteral(", ")));
            }
            grid_->setItem(row, 1, value);
            ++row;
        }
    }
    fillingGrid_ = false;
}

void TRpDesigner::SetZoom(int percent)
{
    zoom_ = std::clamp(percent, 50, 200);
    // A zoom such as 130 has no entry in the box; the box then keeps its old choice while the
    // canvas uses 130.
    const int i = zoomBox_->findData(zoom_);
    if (i >= 0)
        zoomBox_->setCurrentIndex(i);
    canvas_->Relayout();
}

QRect TRpDesigner::ElementRect(const QString& name) const
{
    for (const auto& b : report_->Bands)
        for (const auto& e : b->Elements)
            if (e->Name.compare(name, Qt::CaseInsensitive) == 0)
                return canvas_->ElementRect(*b, *e);
    return {};
}

// Gives the body only, over the paper's full width and without the title strip. An unknown band
// gives an empty rectangle.
QRect TRpDesigner::BandRect(const QString& name) const
{
    const TRpBand* b = report_->FindBand(name);
    const auto* p = b ? canvas_->PlaceOf(*b) : nullptr;
    if (!p)
        return {};
    return canvas_->ToPixels(0, p->BodyTop, report_->Page.Width(), b->Height);
}

// True means that the dialog may close. Cancel gives false, and so does a Yes whose save failed,
// which keeps the changes in the open designer.
bool TRpDesigner::AskToClose()
{
    if (!modified_)
        return true;
    const int a = ui::MessageService().MessageBox(
        QStringLiteral("Předloha sestavy %1 byla změněna. Uložit změny?").arg(QFileInfo(path_).fileName()),
        windowTitle(), ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
    if (a == ui::IDYES)
        return Save();
    return a == ui::IDNO;
}

void TRpDesigner::closeEvent(QCloseEvent* event)
{
    if (closing_ || AskToClose()) {
        // QDialog's close handling can call reject, which asks the same question. The flag is set
        // first, so the user is asked only once.
        closing_ = true;
        event->accept();
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

// Esc arrives here without a close event, so the question is needed in this place as well.
void TRpDesigner::reject()
{
    if (closing_ || AskToClose()) {
        closing_ = true;
        QDialog::reject();
    }
}

} // namespace orbela::report
