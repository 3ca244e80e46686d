#pragma once
// Program-wide state that lives for the whole run: the station id, the
// start-up flags and the three message lists of the record checks.

#include <QString>
#include <QStringList>
#include <vector>

namespace orbela::db {
class TField;
}

namespace orbela::data {

// One list of record-check messages: each line a four-character code, a blank
// and the text ("E001 Chybí datum"), with the offending field (may be null).
class TMsgList {
public:
    struct Line {
        QString text;
        orbela::db::TField* field = nullptr;
    };
    void Add(const QString& text, orbela::db::TField* field = nullptr) { lines_.push_back({text, field}); }
    void Clear() { lines_.clear(); }
    int Count() const { return static_cast<int>(lines_.size()); }
    bool IsEmpty() const { return lines_.empty(); }
    const Line& At(int i) const { return lines_.at(static_cast<size_t>(i)); }
    QStringList Texts() const
    {
        QStringList t;
        for (const Line& l : lines_)
            t << l.text;
        return t;
    }

private:
    std::vector<Line> lines_;
};

inline TMsgList MsgErrors; // "E…" errors of the record checks
inline TMsgList MsgWarns;  // "W…" warnings
inline TMsgList MsgTips;   // tips and item checks ("S…", "G…")

// This computer's station id, at most two characters; start-up takes it from
// the system ini.
inline QString StationId = QStringLiteral("01");
// The database session opened with the folders of the system ini.
inline bool SessionOpened = false;
// While true the main window skips rebuilding its menus.
inline bool MenuUpdateLocked = false;

// Puts every program-wide object back to its state before start-up.
inline void ResetGlobals()
{
    MsgErrors.Clear();
    MsgWarns.Clear();
    MsgTips.Clear();
    StationId = QStringLiteral("01");
    SessionOpened = false;
    MenuUpdateLocked = false;
}

} // namespace orbela::data
