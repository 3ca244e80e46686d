/*
 * Keeps one setting as a variant in memory and as text in an ini section named after the object's
 * class. Store and Restore open the file and hand it to the virtual StoreToIni and RestoreFromIni,
 * which the history class extends with its numbered lines. Restoring goes through the virtual
 * SetValue, so a subclass's override runs then too.
 */
#include "data/params/QParametr.h"

#include "data/paths/Paths.h"
#include "lib/sys/FSysUtils.h"
#include "lib/utils/NumberUtils.h"
#include "platform/ini/IniFile.h"

#include <cxxabi.h>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace orbela::data {

namespace {

const QString kVal = QStringLiteral("Val");
const QString kCnt = QStringLiteral("Cnt");

// The text a value is stored and compared as.
QString ValueText(const QVariant& V)
{
    return lib::VarAsString(V);
}

} // namespace

void TQParametr::SetValue(const QVariant& V)
{
    value_ = V;
}

QVariant TQParametr::GetValue() const
{
    return value_ ? *value_ : DefaultValue();
}

// Renaming a subclass changes its section name, so values stored under the old name are no longer
// found.
QString TQParametr::ParamName() const
{
    // The dynamic class name: the setting's name in the ini, as each subclass
    // is named after the setting it holds.
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, which must be released with free, hence the
    // deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    // "orbela::data::TQParametr" has its last "::" at 12, so the name starts at 14: "TQParametr".
    const int sep = name.lastIndexOf(QLatin1String("::"));
    if (sep >= 0)
        name = name.mid(sep + 2);
    return name;
}

QString TQParametr::StorageFile() const
{
    return UserIniFile();
}

QString TQParametr::StorageSection() const
{
    return QStringLiteral("Params.") + ParamName();
}

bool TQParametr::Apply()
{
    return false;
}

QVariant TQParametr::DefaultValue() const
{
    return QVariant();
}

QString TQParametr::DefaultAsString() const
{
    return ValueText(DefaultValue());
}

void TQParametr::RestoreFromIni(ini::TIniFile& Ini)
{
    // After this the value counts as assigned even when the key was missing, and it holds text
    // whatever type it had when stored.
    SetValue(Ini.ReadString(StorageSection(), kVal, DefaultAsString()));
}

void TQParametr::StoreToIni(ini::TIniFile& Ini)
{
    const QString section = StorageSection();
    // Without the erase, lines of a formerly longer history would stay in the section.
    Ini.EraseSection(section);
    Ini.WriteString(section, kVal, ValueText(GetValue()));
}

bool TQParametr::Store()
{
    ini::TIniFile ini(StorageFile());
    StoreToIni(ini);
    return ini.UpdateFile();
}

void TQParametr::Restore()
{
    ini::TIniFile ini(StorageFile());
    RestoreFromIni(ini);
}

// False can mean a caught error or simply that Apply answered false; only the error shows a box.
bool TQParametr::SafeApply()
{
    QString message;
    try {
        return Apply();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Neznámá chyba");
    }
    sys::ErrorBox(QString(), ParamName() + QStringLiteral(".Apply: ") + message, sys::MB_OK);
    return false;
}

void TQParametrHist::SetValue(const QVariant& V)
{
    TQParametr::SetValue(V);
    AddHistory(V);
}

bool TQParametrHist::AddHistory(const QVariant& V)
{
    const QString text = ValueText(V);
    const int at = history_.indexOf(text); // exact, case-sensitive
    if (at >= 0) {
        // With A, B, C, adding C gives C, A, B; the length is unchanged, so nothing needs cutting.
        history_.move(at, 0);
        return false;
    }
    history_.prepend(text);
    // A capacity lowered since the last call is reached here; a capacity
    // below one keeps no history at all.
    while (history_.size() > std::max(capacity_, 0))
        history_.removeLast();
    return true;
}

void TQParametrHist::RestoreFromIni(ini::TIniFile& Ini)
{
    TQParametr::RestoreFromIni(Ini); // its AddHistory is wiped just below
    const QString section = StorageSection();
    // A zero or negative count reads no lines, and empty lines are skipped, so the list can end up
    // shorter than n.
    const int n = std::min(Ini.ReadInteger(section, kCnt, 0), capacity_);
    history_.clear();
    for (int i = 0; i < n; ++i) {
        const QString line = Ini.ReadString(section, QString::number(i), QString());
        if (!line.isEmpty())
            history_.append(line);
    }
}

void TQParametrHist::StoreToIni(ini::TIniFile& Ini)
{
    // The base must run first, because it erases the whole section, including any lines written
    // before it.
    TQParametr::StoreToIni(Ini);
    const QString section = StorageSection();
    const int n = std::max(0, std::min(static_cast<int>(history_.size()), capacity_));
    Ini.WriteInteger(section, kCnt, n);
    for (int i = 0; i < n; ++i)
        Ini.WriteString(section, QString::number(i), history_.at(i));
}

} // namespace orbela::data
