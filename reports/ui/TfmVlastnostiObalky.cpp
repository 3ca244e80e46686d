/*
 * Edits the texts printed on envelopes in a modal dialog backed by one section of the user's ini
 * file. The constructor builds the fields and buttons but reads no settings. ShowVlastnostiObalky
 * then runs the cycle: load the ini into the fields, run the dialog, write the fields back and
 * return the code of the button. LoadValues and StoreValues mirror each other, so a change to a
 * key, to the number of address lines or to the coding of the letter kind has to be made in both.
 */
#include "reports/ui/TfmVlastnostiObalky.h"

#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/ui/TfmAbs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orbela::reports {

namespace {

const QString kObalky = QStringLiteral("Obalky");
// The ini keeps the address as separate keys, ZpAdresaR1 to ZpAdresaR5; loading and storing both
// loop up to this limit.
constexpr int kAddressLines = 5;

} // namespace

TfmVlastnostiObalky::TfmVlastnostiObalky(QWidget* parent) : ui::TDialog(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmVlastnostiObalky"));
    setWindowTitle(QStringLiteral("Vlastnosti obálky"));
    auto* grid = new QGridLayout(this);
    Nadpis = new QLineEdit(this);
    Nadpis->setObjectName(QStringLiteral("Nadpis"));
    Nadpis->setToolTip(QStringLiteral("Nadpis obálky"));
    Druh = new QComboBox(this);
    Druh->setObjectName(QStringLiteral("Druh"));
    Druh->setToolTip(QStringLiteral("Druh dopisu"));
    // Editable, so a letter kind outside the four offered ones can be typed; it is stored as its
    // text, not as an index.
    Druh->setEditable(true);
    Druh->addItems({QStringLiteral("Obyčejný"), QStringLiteral("Doporučeně"), QStringLiteral("Do vlastních rukou"),
                    QStringLiteral("Express")});
    meZpatecniAdresa = new QPlainTextEdit(this);
    meZpatecniAdresa->setObjectName(QStringLiteral("meZpatecniAdresa"));
    meZpatecniAdresa->setToolTip(QStringLiteral("Zpáteční adresa"));
    Text = new QLineEdit(this);
    Text->setObjectName(QStringLiteral("Text"));
    Text->setToolTip(QStringLiteral("Text na spodku obálky"));
    // The buddy is what makes the "&" letter of a caption work: Alt with that letter moves the
    // focus to the linked field.
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("&Nadpis"), Nadpis), 0, 0);
    grid->addWidget(Nadpis, 0, 1);
    grid->addWidget(label(QStringLiteral("&Druh"), Druh), 1, 0);
    grid->addWidget(Druh, 1, 1);
    grid->addWidget(label(QStringLiteral("&Zpáteční\r\nadresa"), meZpatecniAdresa), 2, 0, Qt::AlignTop);
    grid->addWidget(meZpatecniAdresa, 2, 1);
    grid->addWidget(label(QStringLiteral("&Text"), Text), 3, 0);
    grid->addWidget(Text, 3, 1);
    auto* buttons = new QHBoxLayout;
    btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btUpravit = new QPushButton(QStringLiteral("&Upravit"), this);
    btUpravit->setObjectName(QStringLiteral("btUpravit"));
    tbStorno = new QPushButton(QStringLiteral("&Storno"), this);
    tbStorno->setObjectName(QStringLiteral("tbStorno"));
    buttons->addStretch();
    for (QPushButton* b : {btOK, btUpravit, tbStorno})
        buttons->addWidget(b);
    grid->addLayout(buttons, 4, 0, 1, 2);
    btOK->setDefault(true);
    // Each button ends the dialog with its own code, which reaches the caller through RunModal.
    connect(btOK, &QPushButton::clicked, this, [this] { done(ui::IDOK); });
    connect(btUpravit, &QPushButton::clicked, this, [this] { done(ui::IDYES); });
    connect(tbStorno, &QPushButton::clicked, this, [this] { done(ui::IDCANCEL); });
    resize(360, 260);
}

void TfmVlastnostiObalky::LoadValues()
{
    const ini::TIniFile ini(GetUserIniFileName());
    Nadpis->setText(ini.ReadString(kObalky, QStringLiteral("Nadpis")));
    Text->setText(ini.ReadString(kObalky, QStringLiteral("Text")));
    const QString druh = ini.ReadString(kObalky, QStringLiteral("Druh"));
    // An empty or absent value stands for the first item, the counterpart of what StoreValues
    // writes.
    if (druh.isEmpty())
        Druh->setCurrentIndex(0);
    else
        Druh->setCurrentText(druh);
    QStringList lines;
    for (int i = 1; i <= kAddressLines; ++i)
        lines << ini.ReadString(kObalky, QStringLiteral("ZpAdresaR%1").arg(i));
    // Five lines are joined even when some are empty, so a two-line address is shown followed by
    // three blank lines.
    meZpatecniAdresa->setPlainText(lines.join(QLatin1Char('\n')));
}

void TfmVlastnostiObalky::StoreValues()
{
    ini::TIniFile ini(GetUserIniFileName());
    ini.WriteString(kObalky, QStringLiteral("Nadpis"), Nadpis->text());
    ini.WriteString(kObalky, QStringLiteral("Text"), Text->text());
    const QString druh = Druh->currentText();
    // The first kind is stored as an empty string, any other as typed: "Obyčejný" gives "",
    // "Express" stays "Express". Reordering the items would therefore change what an empty value
    // means.
    ini.WriteString(kObalky, QStringLiteral("Druh"), druh == Druh->itemText(0) ? QString() : druh);
    const QStringList lines = meZpatecniAdresa->toPlainText().split(QLatin1Char('\n'));
    // All five keys are rewritten, so a shortened address leaves no old lines behind: value(i)
    // yields an empty string past the end of the list. Lines from the sixth on are not stored.
    for (int i = 0; i < kAddressLines; ++i)
        ini.WriteString(kObalky, QStringLiteral("ZpAdresaR%1").arg(i + 1), lines.value(i));
    ini.UpdateFile();
}

int ShowVlastnostiObalky()
{
    shell::TFormPtr<TfmVlastnostiObalky> dialog(shell::CreateForm<TfmVlastnostiObalky>());
    // Has to come before the dialog runs: the store below is unconditional, so unloaded fields
    // would overwrite the saved values with blanks.
    dialog->LoadValues();
    const int result = ui::RunModal(*dialog);
    dialog->StoreValues();
    return result;
}

} // namespace orbela::reports
