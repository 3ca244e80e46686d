/*
 * Builds the wizard's fixed frame and moves PageIndex through its pages, leaving their content to
 * overrides of EnterPage and UpdatePage. The next and back buttons run DalsiClick and ZpetClick,
 * which clear ended_, change the page and then check ended_ to learn whether that step closed the
 * dialog. The cancel button and reject meet in CancelWizard, and End notes a close before passing
 * it to QDialog.
 */
#include "shell/ui/TfmAbsPruv.h"
#include "platform/ui/MessageService.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orbela::shell {

namespace {

QPushButton* AddButton(QWidget* parent, QHBoxLayout* row, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // An auto-default button would take over Enter while it has the focus; with this off, bibDalsi
    // stays the default button.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

const QString kDalsi = QStringLiteral("&Další >>");
const QString kDokoncit = QStringLiteral("D&okončit");

} // namespace

TfmAbsPruv::TfmAbsPruv(QWidget* parent) : ui::TDialog(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmAbsPruv"));
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    // The picture panel: a bevel round the wizard's image.
    paPicture = new QFrame(this);
    paPicture->setObjectName(QStringLiteral("paPicture"));
    paPicture->setFrameShape(QFrame::Panel);
    paPicture->setFrameShadow(QFrame::Sunken);
    paPicture->setFixedWidth(140);
    auto* pictureLayout = new QVBoxLayout(paPicture);
    pictureLayout->setContentsMargins(2, 2, 2, 2);
    imPicture = new QLabel(paPicture);
    imPicture->setObjectName(QStringLiteral("imPicture"));
    imPicture->setAlignment(Qt::AlignCenter);
    pictureLayout->addWidget(imPicture);
    body->addWidget(paPicture);

    paMain = new QStackedWidget(this);
    paMain->setObjectName(QStringLiteral("paMain"));
    body->addWidget(paMain, 1);

    bvBottom = new QFrame(this);
    bvBottom->setObjectName(QStringLiteral("bvBottom"));
    bvBottom->setFrameShape(QFrame::HLine);
    bvBottom->setFrameShadow(QFrame::Sunken);
    outer->addWidget(bvBottom);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bibZpet = AddButton(this, buttons, "bibZpet", QStringLiteral("<< &Zpět"));
    bibDalsi = AddButton(this, buttons, "bibDalsi", kDalsi);
    bibStorno = AddButton(this, buttons, "bibStorno", QStringLiteral("&Storno"));
    bibNapoveda = AddButton(this, buttons, "bibNapoveda", QStringLiteral("&Nápověda"));
    bibDalsi->setDefault(true);
    SetCancelButton(bibStorno);
    outer->addLayout(buttons);

    connect(bibDalsi, &QPushButton::clicked, this, [this] { DalsiClick(); });
    connect(bibZpet, &QPushButton::clicked, this, [this] { ZpetClick(); });
    connect(bibStorno, &QPushButton::clicked, this, [this] { CancelWizard(); });

    resize(520, 360);
    setFixedSize(size());
}

void TfmAbsPruv::NextPage()
{
    // With LastPage 2, a step from page 1 gives 2 and stays open; a step from page 2 gives 3 and
    // closes, leaving PageIndex at a page that does not exist.
    ++PageIndex;
    if (PageIndex > LastPage)
        done(ui::IDOK);
}

void TfmAbsPruv::PrevPage()
{
    PageIndex = std::max(0, PageIndex - 1);
}

void TfmAbsPruv::CancelWizard()
{
    done(ui::IDCANCEL);
}

void TfmAbsPruv::SetLastPageCaption(bool last)
{
    bibDalsi->setText(last ? kDokoncit : kDalsi);
}

void TfmAbsPruv::Start()
{
    PageIndex = 0;
    // A LastPage set before this call is lost; it has to be set after this reset, for instance in
    // EnterPage. Left at 0, the first step forward closes the wizard.
    LastPage = 0;
    EnterPage();
    UpdatePage();
}

void TfmAbsPruv::DalsiClick()
{
    ended_ = false;
    NextPage();
    // Past the last page the wizard has ended: there is no page to enter.
    if (ended_)
        return;
    EnterPage();
    UpdatePage();
}

void TfmAbsPruv::ZpetClick()
{
    ended_ = false;
    PrevPage();
    // The inherited PrevPage never closes the dialog, but an override may.
    if (ended_)
        return;
    UpdatePage();
    EnterPage();
}

void TfmAbsPruv::reject()
{
    // An override of CancelWizard must not call reject, which would come straight back here.
    CancelWizard();
}

void TfmAbsPruv::End(int result)
{
    ended_ = true;
    QDialog::done(result);
}

} // namespace orbela::shell
