#include "platform/ui/ScriptedMessageService.h"

#include <QTextStream>

namespace orbela::ui {

TScriptedMessageService::TScriptedMessageService() : previous_(SetMessageService(this)) {}

TScriptedMessageService::~TScriptedMessageService()
{
    SetMessageService(previous_);
    if (!verified_) {
        Verify();
        if (!failures_.isEmpty()) {
            QTextStream err(stderr);
            err << "Scripted message service, unverified failures:\n" << Report() << Qt::endl;
        }
    }
}

TScriptedMessageService& TScriptedMessageService::Expect(int answer, const QString& textContains, int flags)
{
    queue_.push_back(Expectation{answer, textContains, flags});
    return *this;
}

int TScriptedMessageService::MessageBox(const QString& text, const QString& caption, int flags)
{
    const QString what = QStringLiteral("box \"%1\" (caption \"%2\", style %3)").arg(text, caption).arg(flags);
    if (IsTransactionOpen && IsTransactionOpen())
        failures_ << QStringLiteral("%1 shown while a transaction is open").arg(what);
    if (queue_.empty()) {
        failures_ << QStringLiteral("unexpected %1").arg(what);
        shown_.push_back(TShownBox{text, caption, flags, 0});
        throw TUnexpectedMessage(failures_.back().toStdString());
    }
    const Expectation e = queue_.front();
    queue_.pop_front();
    if (!e.textContains.isEmpty() && !text.contains(e.textContains))
        failures_ << QStringLiteral("%1 does not contain \"%2\"").arg(what, e.textContains);
    if (e.flags != -1 && e.flags != flags)
        failures_ << QStringLiteral("%1 has not the style %2").arg(what).arg(e.flags);
    shown_.push_back(TShownBox{text, caption, flags, e.answer});
    return e.answer;
}

void TScriptedMessageService::SetBusyCursor(bool busy)
{
    if (busy != busy_)
        ++busySwitches_;
    busy_ = busy;
}

bool TScriptedMessageService::Verify()
{
    verified_ = true;
    for (const Expectation& e : queue_)
        failures_ << QStringLiteral("expected box \"%1\" (answer %2) was not shown").arg(e.textContains).arg(e.answer);
    queue_.clear();
    return failures_.isEmpty();
}

TScriptedDialogService::TScriptedDialogService() : previous_(SetDialogService(this)) {}

TScriptedDialogService::~TScriptedDialogService()
{
    SetDialogService(previous_);
}

TScriptedDialogService& TScriptedDialogService::Expect(const QString& answer)
{
    queue_.push_back(answer);
    return *this;
}

QString TScriptedDialogService::Next(const QString& caption)
{
    captions_ << caption;
    if (queue_.empty()) {
        failures_ << QStringLiteral("unexpected chooser \"%1\"").arg(caption);
        throw TUnexpectedMessage(failures_.back().toStdString());
    }
    QString a = queue_.front();
    queue_.pop_front();
    return a;
}

bool TScriptedDialogService::SelectFolder(const QString& caption, QString& folder, bool)
{
    folder = Next(caption);
    return !folder.isEmpty();
}

QString TScriptedDialogService::OpenFileName(const QString& caption, const QString&, const QString&)
{
    return Next(caption);
}

QString TScriptedDialogService::SaveFileName(const QString& caption, const QString&, const QString&)
{
    return Next(caption);
}

bool TScriptedDialogService::Verify()
{
    for (const QString& a : queue_)
        failures_ << QStringLiteral("expected chooser (answer \"%1\") was not shown").arg(a);
    queue_.clear();
    return failures_.isEmpty();
}

} // namespace orbela::ui
