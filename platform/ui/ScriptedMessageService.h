#pragma once
// Message and dialog services for tests: they answer boxes and choosers from a
// queue the test fills, and record as a failure every box nobody expected, a
// box whose text or style differs from the expectation, and a box shown while
// a database transaction is open. Independent of any test framework: a test
// checks Verify() (or Failures()) itself.

#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"

#include <QStringList>
#include <deque>
#include <stdexcept>
#include <vector>

namespace orbela::ui {

// Thrown by the scripted service for a box it has no answer for, so the code
// under test cannot go on as if the user had answered.
class TUnexpectedMessage : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

struct TShownBox {
    QString text;
    QString caption;
    int flags = 0;
    int answer = 0;
};

class TScriptedMessageService final : public IMessageService {
public:
    // Installs itself while it lives (the previous service comes back after).
    TScriptedMessageService();
    ~TScriptedMessageService() override;

    // Queues the answer to the next box. textContains, when not empty, must be
    // part of the box's text; flags, when not -1, must equal the box's style.
    TScriptedMessageService& Expect(int answer, const QString& textContains = {}, int flags = -1);

    int MessageBox(const QString& text, const QString& caption, int flags) override;
    void SetBusyCursor(bool busy) override;

    const std::vector<TShownBox>& Shown() const { return shown_; }
    const QStringList& Failures() const { return failures_; }
    size_t Pending() const { return queue_.size(); }
    // Adds a failure per expectation still queued; true when nothing failed.
    bool Verify();
    // Verify()'s failures as one text for an assertion message.
    QString Report() const { return failures_.join(QLatin1Char('\n')); }

    bool Busy() const { return busy_; }
    int BusySwitches() const { return busySwitches_; }

private:
    struct Expectation { int answer; QString textContains; int flags; };
    std::deque<Expectation> queue_;
    std::vector<TShownBox> shown_;
    QStringList failures_;
    bool verified_ = false;
    bool busy_ = false;
    int busySwitches_ = 0;
    IMessageService* previous_ = nullptr;
};

// What a list or check-messages dialog was asked to show.
struct TShownList {
    QString caption;
    QStringList lines;    // ShowMsgList
    QStringList errors;   // ShowCheckMessages
    QStringList warnings; // ShowCheckMessages
    bool check = false;   // shown by ShowCheckMessages
};

class TScriptedDialogService final : public IDialogService {
public:
    TScriptedDialogService();
    ~TScriptedDialogService() override;

    // Queues the next chooser's answer; an empty text means "cancelled".
    TScriptedDialogService& Expect(const QString& answer);
    // Queues the next save chooser's answer with the filter the user chose.
    TScriptedDialogService& ExpectSave(const QString& answer, const QString& selectedFilter);
    // Queues the colour chooser's answer: the colour picked, or cancelled.
    TScriptedDialogService& ExpectColor(quint32 color);
    TScriptedDialogService& ExpectColorCancelled();
    // Queues the answer of the next list dialog (ShowMsgList): its result and
    // the chosen line.
    TScriptedDialogService& ExpectList(int result, int index = -1);
    // Queues the answer of the next check-messages dialog.
    TScriptedDialogService& ExpectCheck(int result, int index = -1, bool isWarning = false);
    // Whether OpenUrl answers that a program took the link (default: yes).
    // Every URL asked for is recorded either way.
    TScriptedDialogService& SetOpenUrlResult(bool opened);

    bool SelectFolder(const QString& caption, QString& folder, bool allowNetwork) override;
    QString OpenFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& fileName, const QString& filter) override;
    // Answers a chooser queued by ExpectSave (or Expect: the filter stays).
    QString SaveFileName(const QString& caption, const QString& fileName, const QString& filter,
                         QString& selectedFilter, bool confirmOverwrite) override;
    bool PickColor(quint32& color) override;
    int ShowMsgList(const QString& caption, const QStringList& lines, int& index) override;
    int ShowCheckMessages(const QString& caption, const QStringList& errors, const QStringList& warnings, int& index,
                          bool& isWarning) override;
    bool OpenUrl(const QUrl& url) override;

    const QStringList& Failures() const { return failures_; }
    const QStringList& Captions() const { return captions_; }
    // The colours the colour chooser started from, in order.
    const std::vector<quint32>& ColorsOffered() const { return colorsOffered_; }
    const std::vector<TShownList>& Lists() const { return lists_; }
    const std::vector<QUrl>& OpenedUrls() const { return urls_; }
    // What the file choosers were offered, in order: the starting folder or
    // proposed file name, and the filter.
    struct TOfferedFile {
        QString name;
        QString filter;
        QString selectedFilter = QString(); // the filter preselected (save with a choice)
        bool confirmOverwrite = true;  // the chooser's own overwrite question
    };
    const std::vector<TOfferedFile>& OfferedFiles() const { return files_; }
    size_t Pending() const { return queue_.size(); }
    bool Verify();
    QString Report() const { return failures_.join(QLatin1Char('\n')); }

private:
    enum class TKind { Chooser, Color, List, Check };
    struct TAnswer {
        TKind kind;
        QString text;
        quint32 color = 0;
        bool picked = false;
        int result = 0;
        int index = -1;
        bool isWarning = false;
        QString filter = QString(); // ExpectSave: the filter chosen
        bool hasFilter = false;
    };
    TAnswer Next(TKind kind, const QString& what);
    std::deque<TAnswer> queue_;
    QStringList failures_;
    QStringList captions_;
    std::vector<quint32> colorsOffered_;
    std::vector<TShownList> lists_;
    std::vector<QUrl> urls_;
    std::vector<TOfferedFile> files_;
    bool openUrlResult_ = true;
    IDialogService* previous_ = nullptr;
};

} // namespace orbela::ui
