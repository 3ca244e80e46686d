/*
 * Stands in for the user in tests: two services answer message boxes and dialogs from queues of
 * prepared answers. A test creates a service, which installs itself, fills its queue through the
 * chained Expect calls and runs the code under test, whose calls take answers from the front.
 * Mismatches gather in failures_, and a call without a fitting answer throws as well. Verify comes
 * last and turns answers left in the queue into failures. Service lifetimes have to nest, since a
 * destructor puts back the service installed before its own.
 */
#include "platform/ui/ScriptedMessageService.h"

#include <QTextStream>

namespace orbela::ui {

TScriptedMessageService::TScriptedMessageService() : previous_(SetMessageService(this)) {}

TScriptedMessageService::~TScriptedMessageService()
{
    SetMessageService(previous_);
    // A test that never called Verify, for instance because an exception left it early, still gets
    // its failures on stderr.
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
    // The box enters Shown() with answer 0 before the throw, and the failure stays recorded even
    // when the code under test catches the exception.
    if (queue_.empty()) {
        failures_ << QStringLiteral("unexpected %1").arg(what);
        shown_.push_back(TShownBox{text, caption, flags, 0});
        throw TUnexpectedMessage(failures_.back().toStdString());
    }
    // The expectation is used up whether or not it matches, so a wrong text or style is a failure
    // but does not shift the answers of later boxes.
    const Expectation e = queue_.front();
    queue_.pop_front();
    if (!e.textContains.isEmpty() && !text.contains(e.textContains))
        failures_ << QStringLiteral("%1 does not contain \"%2\"").arg(what, e.textContains);
    if (e.flags != -1 && e.flags != flags)
        failures_ << QStringLiteral("%1 has not the style %2").arg(what).arg(e.flags);
    shown_.push_back(TShownBox{text, caption, flags, e.answer});
    return e.answer;
}

// Counts changes, not calls: from the initial false, the calls true, true, false give 2 switches.
void TScriptedMessageService::SetBusyCursor(bool busy)
{
    if (busy != busy_)
        ++busySwitches_;
    busy_ = busy;
}

// Failures recorded earlier count in the result too. Clearing the queue keeps a second call from
// adding the same entries again.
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
    queue_.push_back(TAnswer{TKind::Chooser, answer});
    return *this;
}

TScriptedDialogService& TScriptedDialogService::ExpectSave(const QString& answer, const QString& selectedFilter)
{
    TAnswer a{TKind::Chooser, answer};
    a.filter = selectedFilter;
    a.hasFilter = true;
    queue_.push_back(a);
    return *this;
}

TScriptedDialogService& TScriptedDialogService::ExpectColor(quint32 color)
{
    TAnswer a{TKind::Color, {}};
    a.color = color;
    a.picked = true;
    queue_.push_back(a);
    return *this;
}

TScriptedDialogService& TScriptedDialogService::ExpectColorCancelled()
{
    queue_.push_back(TAnswer{TKind::Color, {}});
    return *this;
}

TScriptedDialogService& TScriptedDialogService::ExpectList(int result, int index)
{
    TAnswer a{TKind::List, {}};
    a.result = result;
    a.index = index;
    queue_.push_back(a);
    return *this;
}

TScriptedDialogService& TScriptedDialogService::ExpectCheck(int result, int index, bool isWarning)
{
    TAnswer a{TKind::Check, {}};
    a.result = result;
    a.index = index;
    a.isWarning = isWarning;
    queue_.push_back(a);
    return *this;
}

namespace {
// Indexed by TKind, so the names keep the order of its enumerators: List is 2 and gives "list
// dialog". A new kind needs its name at the same position.
const char* KindName(int kind)
{
    static const char* const names[] = {"chooser", "colour chooser", "list dialog", "check-messages dialog"};
    return names[kind];
}
} // namespace

TScriptedDialogService::TAnswer TScriptedDialogService::Next(TKind kind, const QString& caption)
{
    captions_ << caption;
    const QString what = QStringLiteral("%1 \"%2\"").arg(QLatin1String(KindName(int(kind))), caption);
    // Choosers are left out of the transaction check; for the other kinds it records a failure but
    // does not hold back the answer.
    if (kind != TKind::Chooser && IsTransactionOpen && IsTransactionOpen())
        failures_ << QStringLiteral("%1 shown while a transaction is open").arg(what);
    // On a wrong kind the front answer stays queued: with one list answer waiting, a file chooser
    // throws and Pending() is still 1, so Verify reports that answer too.
    if (queue_.empty() || queue_.front().kind != kind) {
        failures_ << (queue_.empty() ? QStringLiteral("unexpected %1").arg(what)
                                     : QStringLiteral("unexpected %1 (a %2 was expected)")
                                           .arg(what, QLatin1String(KindName(int(queue_.front().kind)))));
        throw TUnexpectedMessage(failures_.back().toStdString());
    }
    TAnswer a = queue_.front();
    queue_.pop_front();
    return a;
}

bool TScriptedDialogService::SelectFolder(const QString& caption, QString& folder, bool)
{
    folder = Next(TKind::Chooser, caption).text;
    return !folder.isEmpty();
}

QString TScriptedDialogService::OpenFileName(const QString& caption, const QString& folder, const QString& filter)
{
    // Recorded before Next, which may throw, so an unexpected chooser still leaves what it was
    // offered.
    files_.push_back({folder, filter});
    return Next(TKind::Chooser, caption).text;
}

QString TScriptedDialogService::SaveFileName(const QString& caption, const QString& fileName, const QString& filter)
{
    files_.push_back({fileName, filter});
    return Next(TKind::Chooser, caption).text;
}

QString TScriptedDialogService::SaveFileName(const QString& caption, const QString& fileName, const QString& filter,
                                             QString& selectedFilter, bool confirmOverwrite)
{
    files_.push_back({fileName, filter, selectedFilter, confirmOverwrite});
    const TAnswer a = Next(TKind::Chooser, caption);
    // Only an answer from ExpectSave that was not cancelled changes the filter; hasFilter lets it
    // be set to an empty text as well.
    if (a.hasFilter && !a.text.isEmpty())
        selectedFilter = a.filter;
    return a.text;
}

bool TScriptedDialogService::PickColor(quint32& color)
{
    // Taken before color can be overwritten; a cancel leaves color as the caller gave it.
    colorsOffered_.push_back(color);
    const TAnswer a = Next(TKind::Color, QString());
    if (a.picked)
        color = a.color;
    return a.picked;
}

int TScriptedDialogService::ShowMsgList(const QString& caption, const QStringList& lines, int& index)
{
    lists_.push_back(TShownList{caption, lines, {}, {}, false});
    const TAnswer a = Next(TKind::List, caption);
    index = a.index;
    return a.result;
}

int TScriptedDialogService::ShowCheckMessages(const QString& caption, const QStringList& errors,
                                              const QStringList& warnings, int& index, bool& isWarning)
{
    lists_.push_back(TShownList{caption, {}, errors, warnings, true});
    const TAnswer a = Next(TKind::Check, caption);
    index = a.index;
    isWarning = a.isWarning;
    return a.result;
}

TScriptedDialogService& TScriptedDialogService::SetOpenUrlResult(bool opened)
{
    openUrlResult_ = opened;
    return *this;
}

bool TScriptedDialogService::OpenUrl(const QUrl& url)
{
    urls_.push_back(url);
    return openUrlResult_;
}

bool TScriptedDialogService::Verify()
{
    // An unused ExpectList(3) reads: expected list dialog (answer "", result 3) was not shown.
    for (const TAnswer& a : queue_)
        failures_ << QStringLiteral("expected %1 (answer \"%2\", result %3) was not shown")
                         .arg(QLatin1String(KindName(int(a.kind))), a.text)
                         .arg(a.result);
    queue_.clear();
    return failures_.isEmpty();
}

} // namespace orbela::ui
