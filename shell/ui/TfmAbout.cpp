/*
 * Builds the about box in two stages: the constructor lays out the labels and buttons, then
 * FormCreate, run by TfmAbs::Construct, loads the settings and fills in the title, version and
 * kind. A click on a link goes through laWWWClick or laMailClick to OpenLink, which turns the
 * label's stored caption into a URL and hands it to the desktop. Labels and click handlers share
 * just that "caption" property, so a link's text is set in one place, AddLink.
 */
#include "shell/ui/TfmAbout.h"
#include "lib/sys/FSysUtils.h"
#include "lib/utils/TextUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ui/ModalRunner.h"
#include "shell/ui/TfmBdeProperty.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#ifndef ORBELA_VERSION_MAJOR
#error "The build gives the program's version (ORBELA_VERSION_MAJOR, _MINOR, _PATCH)."
#endif

namespace orbela::shell {

namespace {

// The program's addresses; a reserved example domain until it has its own.
const QString kWWW = QStringLiteral("www.orbela.example");
const QString kMail = QStringLiteral("podpora@orbela.example");

QLabel* AddLink(QWidget* parent, const char* name, const QString& caption)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // A link the keyboard reaches too (Tab, then Enter).
    label->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(caption.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With this off QLabel emits linkActivated instead of opening the href itself. The href is the
    // bare caption without a scheme, so the handler has to complete it first.
    label->setOpenExternalLinks(false);
    label->setCursor(Qt::PointingHandCursor);
    // text() now returns the anchor markup; the property keeps the plain caption for OpenLink.
    label->setProperty("caption", caption);
    return label;
}

void OpenLink(const QLabel* label, bool mail)
{
    const QString caption = label->property("caption").toString();
    if (!ui::OpenUrl(AboutLinkUrl(caption, mail)))
        sys::ErrorBox(QString(), QStringLiteral("Odkaz %1 nelze otevřít: žádný program jej neumí zobrazit.").arg(caption));
}

} // namespace

QUrl AboutLinkUrl(const QString& caption, bool mail)
{
    // A caption that already has a scheme stays whole; "MAILTO:x" matches too, so it never gets a
    // second prefix. StrictMode makes a malformed text an invalid QUrl instead of a silently
    // corrected one.
    if (caption.contains(QLatin1String("://")) || caption.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return QUrl(caption, QUrl::StrictMode);
    return QUrl((mail ? QStringLiteral("mailto:") : QStringLiteral("https://")) + caption, QUrl::StrictMode);
}

TfmAbout::TfmAbout(QWidget* parent) : ui::TDialog(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("O aplikaci"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);

    auto* outer = new QVBoxLayout(this);
    laNazev = new QLabel(QStringLiteral("Orbela"), this);
    laNazev->setObjectName(QStringLiteral("laNazev"));
    QFont big = laNazev->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    laNazev->setFont(big);
    laVersion = new QLabel(this);
    laVersion->setObjectName(QStringLiteral("laVersion"));
    laDKOnly = new QLabel(this);
    laDKOnly->setObjectName(QStringLiteral("laDKOnly"));
    laPopis = new QLabel(QStringLiteral("Účetnictví, daňová evidence a rozpočet domácnosti\n"
                                        "pro více firem v jedné instalaci."),
                         this);
    laPopis->setObjectName(QStringLiteral("laPopis"));
    laWWW = AddLink(this, "laWWW", kWWW);
    laMail = AddLink(this, "laMail", kMail);
    // The list's order is the order on screen, top to bottom. laVersion and laDKOnly are still
    // empty here.
    for (QLabel* label : {laNazev, laVersion, laDKOnly, laPopis, laWWW, laMail}) {
        label->setAlignment(Qt::AlignHCenter);
        outer->addWidget(label);
    }
    outer->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    btInformace = new QPushButton(QStringLiteral("&Informace"), this);
    btInformace->setObjectName(QStringLiteral("btInformace"));
    // Without autoDefault this button does not become the default when focused, so Enter still
    // presses OK.
    btInformace->setAutoDefault(false);
    btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    buttons->addWidget(btInformace);
    buttons->addStretch();
    buttons->addWidget(btOK);
    outer->addLayout(buttons);

    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btInformace, &QPushButton::clicked, this, &TfmAbout::btInformaceClick);
    connect(laWWW, &QLabel::linkActivated, this, &TfmAbout::laWWWClick);
    connect(laMail, &QLabel::linkActivated, this, &TfmAbout::laMailClick);
    resize(sizeHint()); // the designed size, which the settings start from
}

void TfmAbout::FormCreate()
{
    TfmAbs::FormCreate();
    // Appends to the constructor's title, so a second call would add the application title twice.
    setWindowTitle(windowTitle() + QLatin1Char(' ') + sys::ApplicationTitle());
    // Each arg() fills the lowest marker left: 2, 0 and 5 give "2.0.5".
    laVersion->setText(lib::UpperFirstChar(QStringLiteral("verze") + QLatin1Char(' ')
                                           + QStringLiteral("%1.%2.%3")
                                                 .arg(ORBELA_VERSION_MAJOR)
                                                 .arg(ORBELA_VERSION_MINOR)
                                                 .arg(ORBELA_VERSION_PATCH)));
    laDKOnly->setText(QStringLiteral("Ekonomický software"));
}

void TfmAbout::laWWWClick()
{
    OpenLink(laWWW, false);
}

void TfmAbout::laMailClick()
{
    OpenLink(laMail, true);
}

void TfmAbout::btInformaceClick()
{
    TProgramSystemFacts facts;
    ShowSystemInformation(facts);
}

// Half of the height left over on the full screen: 1080 with a window of 400 gives 340. A window
// taller than the screen would give a negative offset and is held at 0; 768 stands in when no
// screen is known.
int TfmAbout::CenterTop() const
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int height = screen ? screen->geometry().height() : 768;
    return std::max(0, (height - FormGeometry().height()) / 2);
}

// The same sum across: 1920 with a window of 420 gives 750, and 1024 is the width without a
// screen.
int TfmAbout::CenterLeft() const
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int width = screen ? screen->geometry().width() : 1024;
    return std::max(0, (width - FormGeometry().width()) / 2);
}

// The form pointer keeps the window alive while RunModal runs and lets go of it on return, also
// when an exception leaves the function.
void ShowAbout()
{
    TFormPtr<TfmAbout> form(CreateForm<TfmAbout>());
    ui::RunModal(*form);
}

} // namespace orbela::shell
