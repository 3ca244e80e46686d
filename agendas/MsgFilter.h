#pragma once
// What the messages window lists: the filter of "LMsg.DB" for a view mode and
// the window's caption. Pure functions of the window's state, so that the
// grid pages through SQL (a filter handler would make every row pass through
// the program).
//
// View modes: 0 every message, 1 the messages of the source window (its class
// or no class), 2 those of the source window's current record: also the same
// table (or none) and the same bookmark. Bookmarks are counted per table, so
// the table is part of a record's identity.

#include <QString>
#include <QVariantList>

namespace orbela::agendas {

// The type mask: one bit per message type ("Typ" 0 errors, 1 warnings, 2 tips).
inline constexpr int kMsgErrors = 1;
inline constexpr int kMsgWarnings = 2;
inline constexpr int kMsgTips = 4;
inline constexpr int kMsgAllTypes = kMsgErrors | kMsgWarnings | kMsgTips;

enum TMsgViewMode : int { mvAll = 0, mvForm = 1, mvRecord = 2 };

// What the window knows of the window the user works in.
struct TMsgFilterSource {
    bool HasForm = false;   // an agenda window is the source
    QString FormClass;      // its class name
    bool HasRecord = false; // it has a dataset standing on a stored record
    QString TableName;      // that dataset's table ("LPokl.DB")
    QString Bookmark;       // the record's bookmark as text
};

struct TMsgFilter {
    // The filter text of the message table (the program's filter language,
    // compared whole: its "*" is no wildcard), and the values it compares, in
    // the order they stand in it.
    QString Text;
    QVariantList Values;
};

TMsgFilter MsgFilter(int mode, int typeMask, const TMsgFilterSource& source);

// "Hlášení - všechny tabulky" (mode 0); "Hlášení - " and the source window's
// caption (mode 1), with "/aktuální záznam" (mode 2); "Hlášení" without a
// source window.
QString MsgCaption(int mode, bool hasSourceForm, const QString& sourceCaption);

// A text as a quoted literal of a filter text.
QString FilterLiteral(const QString& value);

} // namespace orbela::agendas
