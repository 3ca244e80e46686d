/*
 * Asks for a name under which something is saved and guards names already taken. Init loads the
 * existing and protected names, UpdateButtons follows the typed text, and End decides whether an
 * OK may close the dialog. RunUlozJako wraps this into one modal call for the two public
 * functions. SavePohledAs also removes the view being overwritten, but adding the new one is left
 * to its caller.
 */
#include "shell/ui/TfmUlozJako.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/views/Views.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbela::shell {

TfmUlozJako::TfmUlozJako(QWidget* parent) : ui::TDialog(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmUlozJako"));
    auto* layout = new QVBoxLayout(this);
    laNazev = new QLabel(QStringLiteral("&Název"), this);
    laNazev->setObjectName(QStringLiteral("laNazev"));
    edNazev = new QLineEdit(this);
    edNazev->setObjectName(QStringLiteral("edNazev"));
    laNazev->setBuddy(edNazev);
    laExistujici = new QLabel(this);
    laExistujici->setObjectName(QStringLiteral("laExistujici"));
    lbExistujici = new QListWidget(this);
    lbExistujici->setObjectName(QStringLiteral("lbExistujici"));
    lbExistujici->setSelectionMode(QAbstractItemView::SingleSelection);
    laExistujici->setBuddy(lbExistujici);
    layout->addWidget(laNazev);
    layout->addWidget(edNazev);
    layout->addWidget(laExistujici);
    layout->addWidget(lbExistujici, 1);

    auto* row = new QHBoxLayout;
    row->addStretch();
    btUlozit = new QPushButton(QStringLiteral("&Uložit"), this);
    btUlozit->setObjectName(QStringLiteral("btUlozit"));
    btUlozit->setDefault(true);
    btStorno = new QPushButton(QStringLiteral("&Storno"), this);
    btStorno->setObjectName(QStringLiteral("btStorno"));
    SetCancelButton(btStorno);
    row->addWidget(btUlozit);
    row->addWidget(btStorno);
    layout->addLayout(row);

    connect(btUlozit, &QPushButton::clicked, this, [this] { done(ui::IDOK); });
    connect(btStorno, &QPushButton::clicked, this, [this] { done(ui::IDCANCEL); });
    connect(edNazev, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    // Setting the text fires textChanged, so clicking a protected name also disables btUlozit.
    connect(lbExistujici, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { edNazev->setText(item->text()); });
    resize(300, 320);
}

void TfmUlozJako::Init(const QString& kind, const QStringList& names, const QStringList& protectedNames,
                       const QString& proposed, int maxLength)
{
    // The name lists must be stored before the text is set, because setText can trigger
    // UpdateButtons, which looks into protected_.
    kind_ = kind;
    names_ = names;
    protected_ = protectedNames;
    const QString lower = kind.toLower();
    setWindowTitle(QStringLiteral("Uložit %1 jako").arg(lower));
    // The plural is made by adding "y" to the lower-case kind: "Pohled" would give "&Existující
    // pohledy" here and "Uložit pohled jako" in the title.
    laExistujici->setText(QStringLiteral("&Existující %1").arg(lower + QLatin1Char('y')));
    lbExistujici->clear();
    lbExistujici->addItems(names);
    // Set before the text, as QLineEdit cuts a longer proposal to the limit: with a limit of 5,
    // "Kopie A" would become "Kopie". Zero or less keeps the edit's own limit.
    if (maxLength > 0)
        edNazev->setMaxLength(maxLength);
    edNazev->setText(proposed);
    const int i = IndexOf(proposed);
    // Selecting a row from code emits no itemClicked, so the proposed text stays as set.
    if (i >= 0)
        lbExistujici->setCurrentRow(i);
    edNazev->selectAll();
    edNazev->setFocus();
    UpdateButtons();
}

QString TfmUlozJako::Name() const
{
    return edNazev->text();
}

// Case is ignored, so typing "moje" finds "Moje" and counts as overwriting it. The result is -1
// when the name is free.
int TfmUlozJako::IndexOf(const QString& name) const
{
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TfmUlozJako::IsProtected(const QString& name) const
{
    for (const QString& p : protected_)
        if (p.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TfmUlozJako::UpdateButtons()
{
    const QString name = edNazev->text().trimmed();
    btUlozit->setEnabled(!name.isEmpty() && !IsProtected(name));
}

// Each plain return leaves the dialog open, so the user can correct the name. An OK passes when
// the name is not blank and is either new or confirmed for overwriting, with No as the default
// answer. Other results close without checks.
void TfmUlozJako::End(int result)
{
    if (result == ui::IDOK) {
        const QString name = Name();
        if (name.trimmed().isEmpty()) {
            sys::WarningBox(QString(), QStringLiteral("%1 musí být pojmenován.").arg(kind_));
            return;
        }
        if (IndexOf(name) >= 0) {
            if (IsProtected(name)) {
                sys::WarningBox(QString(), QStringLiteral("%1 %2 nelze přepsat.").arg(kind_, name));
                return;
            }
            if (sys::QuestionBox(QString(),
                                 QStringLiteral("%1 s názvem %2 již existuje\nChcete je přepsat?").arg(kind_, name),
                                 sys::MB_YESNO | sys::MB_DEFBUTTON2)
                != sys::IDYES)
                return;
        }
    }
    QDialog::done(result);
}

// --- the callers ---------------------------------------------------------------------------------------

namespace {

// Runs the dialog; true on "&Uložit" with the name in name (the edited name
// also otherwise).
bool RunUlozJako(const QString& kind, const QStringList& names, const QStringList& protectedNames, QString& name,
                 int maxLength)
{
    TFormPtr<TfmUlozJako> form(CreateForm<TfmUlozJako>());
    form->Init(kind, names, protectedNames, name, maxLength);
    const bool saved = ui::RunModal(*form) == ui::IDOK;
    // Read while the form still exists; it is freed when this function returns.
    name = form->Name();
    return saved;
}

} // namespace

bool SavePohledAs(TFormPohled& view)
{
    TFormPohledy* views = view.Pohledy;
    QStringList names, system;
    if (views)
        for (int i = 0; i < views->Count(); ++i) {
            names << views->Names(i);
            if (views->Info(i).System)
                system << views->Names(i);
        }
    // A local copy, so cancelling leaves view.Name unchanged although RunUlozJako writes the
    // edited text back.
    QString name = view.Name;
    if (!RunUlozJako(kKindPohled, names, system, name, kPohledNameSize))
        return false;
    // System views were passed as protected, so End has refused their names, and the user has
    // agreed to the overwrite. If "Moje" is active and "moje" is confirmed, the window first lets
    // go of "Moje", then it is deleted and view takes the name "moje".
    if (views && views->IndexOf(name) >= 0) {
        // The overwritten view goes; when it was the active one, the window
        // has no active view any more (nothing may read the freed one).
        if (views->ActiveName().compare(name, Qt::CaseInsensitive) == 0)
            views->SetActive(nullptr);
        if (std::unique_ptr<TFormPohled> old = views->GetPohled(name))
            views->DeletePohled(*old);
    }
    view.Name = name;
    return true;
}

// No name is protected and 0 sets no length limit. The edited text lands in name even after a
// cancel, so callers must check the result before using it. An overwrite is confirmed here, but
// replacing the old item is up to the caller.
bool SaveVzorAs(QString& name, const QStringList& names)
{
    return RunUlozJako(kKindVzor, names, {}, name, 0);
}

} // namespace orbela::shell
