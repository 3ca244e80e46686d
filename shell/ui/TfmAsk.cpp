#include "shell/ui/TfmAsk.h"
#include "lib/ctrls/ui/FEdit.h"
#include "lib/ctrls/ui/FSpinEdit.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/ModalRunner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbela::shell {

TfmAskStr::TfmAskStr(QWidget* parent) : ui::TDialog(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmAskStr"));
    setWindowTitle(QStringLiteral("Vytvořit kopii sestavy"));
    auto* layout = new QVBoxLayout(this);
    laAsk = new QLabel(QStringLiteral("Zadejte název kopie sestavy"), this);
    feStr = new lib::TFEdit(this);
    feStr->setObjectName(QStringLiteral("feStr"));
    laAsk->setBuddy(feStr);
    layout->addWidget(laAsk);
    layout->addWidget(feStr);
    AddOkCancelRow(*this, *this, *layout, btOK, btStorno);
    resize(320, 110);
}

TfmAskInteger::TfmAskInteger(QWidget* parent) : ui::TDialog(parent), TfmAbs(this)
{
    setObjectName(QStringLiteral("fmAskInteger"));
    auto* layout = new QVBoxLayout(this);
    laAsk = new QLabel(this);
    laAsk->setObjectName(QStringLiteral("laAsk"));
    seNumber = new lib::TFSpinEdit(this);
    seNumber->setObjectName(QStringLiteral("seNumber"));
    laAsk->setBuddy(seNumber);
    layout->addWidget(laAsk);
    layout->addWidget(seNumber);
    AddOkCancelRow(*this, *this, *layout, btOK, btStorno);
    resize(260, 110);
}

bool AskReportCopyName(QString& name)
{
    TFormPtr<TfmAskStr> dialog(CreateForm<TfmAskStr>());
    dialog->feStr->setText(name);
    const bool ok = ui::RunModal(*dialog) == ui::IDOK;
    if (ok)
        name = dialog->feStr->text();
    return ok;
}

bool AskInteger(int& value, int min, int max, const QString& caption, const QString& labelText, int left, int top)
{
    TFormPtr<TfmAskInteger> dialog(CreateForm<TfmAskInteger>());
    dialog->setWindowTitle(caption);
    dialog->laAsk->setText(labelText);
    dialog->seNumber->SetMinValue(min);
    dialog->seNumber->SetMaxValue(max);
    dialog->seNumber->SetValue(value);
    QRect r = dialog->FormGeometry();
    if (left != -1)
        r.moveLeft(left);
    if (top != -1)
        r.moveTop(top);
    dialog->SetFormGeometry(r);
    const bool ok = ui::RunModal(*dialog) == ui::IDOK;
    // A number typed and confirmed without leaving the edit (Alt+O) is held
    // to the limits as leaving the edit would.
    dialog->seNumber->CheckText();
    value = dialog->seNumber->Value();
    return ok;
}

} // namespace orbela::shell
