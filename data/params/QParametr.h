#pragma once
// Small settings that the user picks in dialogs (a folder, a file name, the
// expression typed last, the user name typed at logon) and that live in the
// user ini from one run to the next.
//
// Each setting is a class of its own derived from TQParametr (one value) or
// TQParametrHist (a value with the list of values used recently). The class
// name is the setting's name and names its ini section "Params.<name>"; a
// subclass overrides only what differs: its default value, its ini file, what
// applying it does.
//
// A user of a setting creates the object, calls Restore, reads and changes the
// value, calls Store and frees the object; the ini file is opened and closed
// for every Store and Restore.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace orbela::ini {
class TIniFile;
}

namespace orbela::data {

class TQParametr {
public:
    TQParametr() = default;
    virtual ~TQParametr() = default;
    TQParametr(const TQParametr&) = delete;
    TQParametr& operator=(const TQParametr&) = delete;

    virtual void SetValue(const QVariant& V);
    // The value, or DefaultValue while none was set. A Null value (an invalid
    // QVariant) set on purpose counts as set.
    QVariant GetValue() const;
    bool IsAssigned() const { return value_.has_value(); }

    // The setting's name: the class name without its namespaces.
    virtual QString ParamName() const;
    // The ini file the setting lives in: the ini of the user logged in now.
    virtual QString StorageFile() const;
    // "Params." and ParamName.
    virtual QString StorageSection() const;
    // Puts the value to use; the base does nothing and answers false.
    virtual bool Apply();
    // Null (an invalid QVariant) in the base.
    virtual QVariant DefaultValue() const;
    // DefaultValue as text; empty for a Null default.
    virtual QString DefaultAsString() const;

    // Reads "Val" of the section (DefaultAsString when missing) and sets it.
    virtual void RestoreFromIni(ini::TIniFile& Ini);
    // Erases the whole section, then writes "Val" := GetValue as text.
    virtual void StoreToIni(ini::TIniFile& Ini);

    // Opens StorageFile, StoreToIni, writes the file. True when it is on disk.
    bool Store();
    // Opens StorageFile and RestoreFromIni.
    void Restore();

    // Apply; an error it raises is shown in the error box as
    // "<ParamName>.Apply: <message>" and gives false.
    bool SafeApply();

private:
    std::optional<QVariant> value_;
};

// A setting with the list of values used recently, most recent first. Ini
// keys: "Val", "Cnt" and the lines "0" … "Cnt-1".
class TQParametrHist : public TQParametr {
public:
    static constexpr int DefaultCapacity = 7;

    // Sets the value and puts its text on top of the history.
    void SetValue(const QVariant& V) override;
    void RestoreFromIni(ini::TIniFile& Ini) override;
    void StoreToIni(ini::TIniFile& Ini) override;

    // The history is not cut at once; the next AddHistory and Store keep to
    // the new capacity.
    virtual void SetCapacity(int Value) { capacity_ = Value; }
    int Capacity() const { return capacity_; }
    // Moves the text of V to the top of the history (exact, case-sensitive
    // comparison). True when it was not there yet; then the oldest lines above
    // the capacity are dropped.
    virtual bool AddHistory(const QVariant& V);

    const QStringList& History() const { return history_; }

private:
    QStringList history_;
    int capacity_ = DefaultCapacity;
};

} // namespace orbela::data
