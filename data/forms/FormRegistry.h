#pragma once
// What the rules may know of the agenda windows.
//
// The data modules' rules never see a window: an open window publishes here
// what they read of it — its class name, its caption, the series chosen in its
// navigation tree, an action that brings a field's control to the user, named
// refresh actions and its own tables — and withdraws it when it closes. Every rule works
// with the window closed (nothing published). Tests publish fakes.
//
// The registry belongs to the thread that owns the database session; it is
// not synchronised.

#include <QString>
#include <functional>
#include <vector>

namespace orbela::db {
class TDataSet;
class TField;
}

namespace orbela::data {

struct TFormEntry {
    // The window's class as the program names it ("TfmLPokladna").
    QString ClassName;
    // Its caption now.
    std::function<QString()> Caption;
    // The series (or other key) chosen in its navigation tree; empty for the
    // root "Vše" or a window without a tree.
    std::function<QString()> NavigatorSeries;
    // Brings the control of the field (or, for none or a field without a
    // control, the window's first control) to the user and the window to the
    // front.
    std::function<void(db::TField* field)> FocusField;
    // Named actions that reload what the window shows ("RefreshNavigator" …).
    std::vector<std::pair<QString, std::function<void()>>> Refresh;
    // The window's own tables by component name, which the report preparation
    // finds after those of the data modules.
    std::vector<std::pair<QString, db::TDataSet*>> Tables = {};
};

// Publishes a window's entry; the returned handle withdraws it.
int PublishForm(TFormEntry entry);
void WithdrawForm(int handle);
// The entry of the window of that class published last (nullptr when none is open).
const TFormEntry* FindForm(const QString& className);
// Every open window's entry, in the order the windows were published.
std::vector<const TFormEntry*> PublishedForms();
// Its caption, or an empty text when the window is closed.
QString FormCaption(const QString& className);
// Runs the named refresh action of every open window that has it, in the
// order the windows were published; returns how many ran.
int RefreshForms(const QString& action);

// Publishes for its lifetime (windows and tests).
class TFormPublication {
public:
    explicit TFormPublication(TFormEntry entry) : handle_(PublishForm(std::move(entry))) {}
    ~TFormPublication() { WithdrawForm(handle_); }
    TFormPublication(const TFormPublication&) = delete;
    TFormPublication& operator=(const TFormPublication&) = delete;

private:
    int handle_;
};

} // namespace orbela::data
