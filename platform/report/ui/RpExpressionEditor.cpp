/*
 * Lets the user type an expression or put it together by double-clicking fields and functions, and
 * compiles it on request. The constructor reads the fields from the resolver once and lists the
 * categories; choosing a category refills the functions, and choosing a function shows its
 * description. Both kinds of double-click end in Insert, which writes into the line edit, the one
 * place where the expression is held. Check compiles whatever that edit holds at the moment.
 */
#include "platform/report/ui/RpExpressionEditor.h"

#include "platform/report/RpExpression.h"
#include "platform/report/RpModel.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace orbela::report {

namespace {

// The engine's own functions, shown with the library's categories.
struct TBuiltIn {
    // Serves three uses: the text in the list, the key by which DescriptionOf finds the entry,
    // and, up to its parenthesis, the text a double-click inserts.
    const char* proto;
    const char* description;
};
const TBuiltIn kBuiltIns[] = {
    {"PAGENUMBER", "Číslo stránky"},
    {"DATE", "Dnešní datum"},
    {"TIME", "Čas"},
    {"COUNT", "Počet záznamů"},
    {"SUM(<N>)", "Součet hodnot"},
    {"IF(<podmínka>, <ano>, <ne>)", "Podmíněná hodnota"},
    {"INIREAD(<soubor>, <sekce>, <klíč>[, <výchozí>])", "Hodnota ze souboru nastavení"},
};
const QString kBuiltInCategory = QStringLiteral("Vestavěné");

// The caption is also a key: FunctionsOf builds it again to match the selected row, so list and
// lookup must both go through here. '7' gives "Kategorie 7".
QString CategoryCaption(QChar c)
{
    return QStringLiteral("Kategorie %1").arg(c);
}

} // namespace

// The resolver is kept as a plain pointer and used again by Check, so it must outlive the dialog.
// It may be null: the datasets are then listed by name without fields.
TRpExpressionEditor::TRpExpressionEditor(const QString& expression, const QStringList& dataSets,
                                         TRpDatasetResolver* resolver, const QString& mainDataSet, QWidget* parent)
    : QDialog(parent), dataSets_(dataSets), resolver_(resolver), main_(mainDataSet)
{
    setObjectName(QStringLiteral("TRpExpressionEditor"));
    setWindowTitle(QStringLiteral("Výraz"));
    auto* layout = new QVBoxLayout(this);
    edit_ = new QLineEdit(expression, this);
    edit_->setObjectName(QStringLiteral("edExpression"));
    layout->addWidget(edit_);
    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("lbResult"));
    result_->setWordWrap(true);
    layout->addWidget(result_);

    auto* lists = new QHBoxLayout;
    fields_ = new QTreeWidget(this);
    fields_->setObjectName(QStringLiteral("tvFields"));
    fields_->setHeaderLabels({QStringLiteral("Pole"), QStringLiteral("Popis")});
    for (const QString& name : dataSets_) {
        auto* top = new QTreeWidgetItem(fields_, {name});
        IRpDataset* ds = resolver_ ? resolver_->Find(name) : nullptr;
        // An unknown or closed dataset keeps its node in the tree, just without children.
        if (!ds || !ds->Alive())
            continue;
        for (int f = 0; f < ds->FieldCount(); ++f) {
            const TRpFieldInfo fi = ds->FieldInfo(f);
            auto* item = new QTreeWidgetItem(top, {fi.Name, fi.Label});
            // The reference to insert is kept beside the visible name. A name RpIsIdentifier
            // rejects is bracketed, so a field "Unit price" of Orders would become Orders.[Unit
            // price]. Passing both values in one arg call keeps a "%1" inside a name from being
            // replaced in turn.
            item->setData(0, Qt::UserRole, QStringLiteral("%1.%2").arg(name, RpIsIdentifier(fi.Name) ? fi.Name
                                                                                 : QStringLiteral("[%1]").arg(fi.Name)));
        }
    }
    fields_->expandAll();
    lists->addWidget(fields_, 2);
    categories_ = new QListWidget(this);
    categories_->setObjectName(QStringLiteral("lbCategories"));
    lists->addWidget(categories_, 1);
    functions_ = new QListWidget(this);
    functions_->setObjectName(QStringLiteral("lbFunctions"));
    lists->addWidget(functions_, 2);
    layout->addLayout(lists, 1);
    description_ = new QLabel(this);
    description_->setObjectName(QStringLiteral("lbDescription"));
    description_->setWordWrap(true);
    layout->addWidget(description_);

    auto* buttons = new QDialogButtonBox(this);
    // ActionRole keeps the dialog open on a click. OK is wired straight to accept and does not run
    // Check, so the caller receives the text as it stands.
    auto* check = buttons->addButton(QStringLiteral("&Zkontrolovat"), QDialogButtonBox::ActionRole);
    check->setObjectName(QStringLiteral("btCheck"));
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btCancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(check, &QPushButton::clicked, this, [this] { Check(); });

    for (const QString& c : Categories())
        categories_->addItem(c);
    connect(categories_, &QListWidget::currentRowChanged, this, [this] { FillFunctions(); });
    connect(functions_, &QListWidget::currentRowChanged, this, [this] {
        const auto* item = functions_->currentItem();
        // There is no current item once the list has been cleared, which empties the description
        // too.
        description_->setText(item ? DescriptionOf(item->text()) : QString());
    });
    connect(functions_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        QString proto = item->text();
        const int paren = proto.indexOf(QLatin1Char('('));
        // Inserts up to and including the parenthesis, leaving the cursor where the first argument
        // goes: "SUM(<N>)" gives "SUM(", while "DATE" has none and goes in whole.
        Insert(paren < 0 ? proto : proto.left(paren + 1));
    });
    connect(fields_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Dataset nodes carry no reference, so double-clicking one inserts nothing.
        const QString ref = item->data(0, Qt::UserRole).toString();
        if (!ref.isEmpty())
            Insert(ref);
    });
    // Must come after the connections above: the row change is what fills the function list for
    // the first time.
    if (categories_->count() > 0)
        categories_->setCurrentRow(0);
    resize(640, 420);
}

QString TRpExpressionEditor::Expression() const
{
    return edit_->text();
}

void TRpExpressionEditor::SetExpression(const QString& text)
{
    // setText puts the cursor at the end, so a following Insert appends.
    edit_->setText(text);
}

void TRpExpressionEditor::Insert(const QString& text)
{
    // Replaces the selected text, if there is some, otherwise inserts at the cursor. The focus
    // then returns from the list so that typing can go on.
    edit_->insert(text);
    edit_->setFocus();
}

QStringList TRpExpressionEditor::Categories() const
{
    // The map serves as a sorted set: functions sharing a category yield one entry, in character
    // order after the built-in one.
    std::map<QChar, bool> seen;
    for (const TRpFunctionInfo* f : TRpFunctionLibrary::Instance().Functions())
        seen[f->Category()] = true;
    QStringList r{kBuiltInCategory};
    for (const auto& [c, _] : seen)
        r << CategoryCaption(c);
    return r;
}

QStringList TRpExpressionEditor::FunctionsOf(const QString& category) const
{
    QStringList r;
    if (category == kBuiltInCategory) {
        for (const TBuiltIn& b : kBuiltIns)
            r << QString::fromUtf8(b.proto);
        return r;
    }
    // Accepts the caption from the list as well as the bare category character; an unknown
    // category gives an empty list.
    for (const TRpFunctionInfo* f : TRpFunctionLibrary::Instance().Functions())
        if (CategoryCaption(f->Category()) == category || QString(f->Category()) == category)
            r << f->Proto;
    return r;
}

// Built-ins are searched first and match only by their full prototype; library functions also
// match by name in either case. An unknown function gives an empty text.
QString TRpExpressionEditor::DescriptionOf(const QString& function) const
{
    for (const TBuiltIn& b : kBuiltIns)
        if (QString::fromUtf8(b.proto) == function)
            return QString::fromUtf8(b.description);
    for (const TRpFunctionInfo* f : TRpFunctionLibrary::Instance().Functions())
        if (f->Proto == function || f->Name.compare(function, Qt::CaseInsensitive) == 0)
            return f->Description;
    return {};
}

void TRpExpressionEditor::FillFunctions()
{
    // addItems appends, so the previous category's functions have to go first.
    functions_->clear();
    const auto* item = categories_->currentItem();
    if (item)
        functions_->addItems(FunctionsOf(item->text()));
    description_->clear();
}

QString TRpExpressionEditor::Check()
{
    // An empty resolver stands in when there is none, because the scope takes a reference. It is
    // declared before the scope so that it outlives it.
    TRpDatasetResolver none;
    const TRpDatasetResolver& r = resolver_ ? *resolver_ : none;
    TRpResolverScope scope(r, main_.isEmpty() ? nullptr : r.Find(main_));
    QString fault;
    try {
        TRpExpression::Compile(Expression(), scope);
    } catch (const ERpError& e) {
        // Only the engine's own error becomes a message; other exceptions pass on to the caller.
        fault = e.Message();
    }
    result_->setText(fault.isEmpty() ? QStringLiteral("Výraz je v pořádku.") : fault);
    return fault;
}

} // namespace orbela::report
