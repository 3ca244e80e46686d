#pragma once
// A progress display without a window: it keeps what a progress window would
// show, logs the module marks, and notes whether the thread that shows the end
// text owns the session's connection. A test may act when a text is shown
// (press Storno while a given table runs).

#include "admin/run/WorkerRun.h"
#include "platform/db/Session.h"

#include <QStringList>
#include <functional>
#include <map>

namespace orbela::test {

class TRecordingDisplay final : public admin::IProgressDisplay {
public:
    struct TSlot {
        bool Enabled = false;
        bool Touched = false; // its caption or tick changed
        bool Bold = false;
        bool Tick = false;
        QString Caption;
    };

    explicit TRecordingDisplay(db::TSession& session) : session_(session) {}

    void SetModuleEnabled(int slot, bool enabled) override { Slots[slot].Enabled = enabled; }
    void SetModuleCaption(int slot, const QString& caption, bool bold) override
    {
        TSlot& s = Slots[slot];
        s.Touched = true;
        s.Caption = caption;
        s.Bold = bold;
        if (caption.endsWith(QLatin1String(" ...")))
            Marks << caption;
    }
    void SetModuleTick(int slot, bool shown) override
    {
        TSlot& s = Slots[slot];
        s.Touched = s.Touched || shown;
        s.Tick = shown;
        if (shown)
            Marks << QStringLiteral("done ") + s.Caption;
    }
    void SetGroupCaption(const QString& caption) override
    {
        GroupCaption = caption;
        Marks << QStringLiteral("phase") + caption;
    }
    void SetRecordRowVisible(bool visible) override { RecordRow = visible; }
    void SetTableMaximum(int maximum) override { TableMax = maximum; }
    void SetTablePosition(int position) override { TablePos = position; }
    void SetTableCounter(const QString& text) override { TableCounter = text; }
    void SetRecordMaximum(int maximum) override { RecordMax = maximum; }
    void SetRecordPosition(int position) override { RecordPos = position; }
    void SetRecordCounter(const QString& text, const QString& widest) override
    {
        RecordCounter = text;
        if (!widest.isEmpty())
            RecordWidest = widest;
    }
    void SetText(const QString& text) override
    {
        Text = text;
        Texts << text;
        if (Ok)
            OwnedAtEnd = session_.IsOwnedByThisThread();
        else
            GuiOwnedDuringRun = GuiOwnedDuringRun || session_.IsOwnedByThisThread();
        if (OnText)
            OnText(text);
    }
    void SetButtons(bool stornoEnabled, bool okEnabled) override
    {
        Storno = stornoEnabled;
        Ok = okEnabled;
    }

    std::map<int, TSlot> Slots;
    QStringList Marks; // "<caption> ..." when a module starts, "done <caption>", "phase <caption>"
    QStringList Texts;
    QString GroupCaption, TableCounter, RecordCounter, RecordWidest, Text;
    int TableMax = 0, TablePos = 0, RecordMax = 0, RecordPos = 0;
    bool RecordRow = true, Storno = false, Ok = false;
    bool OwnedAtEnd = false;        // the thread that showed the end text owned the connection
    bool GuiOwnedDuringRun = false; // a text shown before the end found the GUI thread owning it
    std::function<void(const QString&)> OnText;

private:
    db::TSession& session_;
};

} // namespace orbela::test
