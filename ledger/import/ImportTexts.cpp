/*
 * Cuts fixed-layout texts into their parts, each function on its own and with no shared state. A
 * person's name is split at its first blank; the front part then loses its titles and forms of
 * address, the back part the degrees after the surname. CutMarkedValue changes the text it is
 * given, so a caller can take several marked values out of one text in turn. Columns are compared
 * as two-character texts, which puts them in number order while both characters are digits.
 */
#include "ledger/import/ImportTexts.h"

#include <QStringList>

namespace orbela::ledger {

namespace {

// Trims the right end alone, because ImportText has to keep leading blanks, which QString::trimmed
// would remove too.
QString RightTrimmed(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    s.truncate(n);
    return s;
}

// Its first word's titles go to titul; what stays of the word is the first name.
void SplitFirstNameTitles(QString& word, QString& titul)
{
    // Everything up to the last dot counts as prefix: "Mgr.Ing.Jan" gives prefix "Mgr.Ing." and
    // word "Jan".
    const qsizetype dot = word.lastIndexOf(u'.');
    QString prefix;
    if (dot >= 1) {
        prefix = word.left(dot + 1);
        word = word.mid(dot + 1);
    }
    static const char* const kTitles[] = {"Ing", "JUDr", "MUDr", "RNDr", "MVDr", "PaeDr",
                                          "PhDr", "PhMr", "Dr", "Prof", "Bc", "Mgr"};
    // "Dr" has to come after "JUDr", "PhDr" and the like, or it would match inside them. Each
    // title found goes in front of the earlier ones: "Mgr.Ing." gives first "Ing.", then
    // "Mgr.Ing.".
    for (const char* t : kTitles) {
        const QString title = QString::fromLatin1(t);
        const qsizetype at = prefix.indexOf(title, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        qsizetype len = title.size();
        if (at + len < prefix.size() && prefix.at(at + len) == u'.')
            ++len;
        prefix.remove(at, len);
        titul = title + QLatin1Char('.') + titul;
    }
    static const QStringList kAddress{QStringLiteral("P"), QStringLiteral("P."), QStringLiteral("PÍ"),
                                      QStringLiteral("PÍ.")};
    // What is left of the prefix is dropped if it is a form of address ("p.") and otherwise
    // returned to the name: "J.Jan" becomes "J. Jan".
    if (!prefix.isEmpty() && !kAddress.contains(prefix.toUpper()))
        word = prefix + QLatin1Char(' ') + word;
    const QString upper = word.toUpper();
    if (upper == QStringLiteral("PANÍ") || upper == QStringLiteral("PAN"))
        word.clear();
}

} // namespace

TPersonName SplitPersonName(const QString& name)
{
    TPersonName r;
    const qsizetype blank = name.indexOf(u' ');
    if (blank < 0) {
        r.KrestniJmeno = name;
        return r;
    }
    QString first = name.left(blank);
    QString rest = name.mid(blank + 1);
    if (!first.isEmpty())
        SplitFirstNameTitles(first, r.Titul);
    r.KrestniJmeno = first;
    if (!rest.isEmpty()) {
        // The order of this list decides, not the position in the text, and the search stops at
        // the first hit. "Novák, CSc." is cut at 7, leaving "Novák," and then "Novák".
        for (const char* t : {"CSC", "DRSC", "PHD", "MBA"}) {
            const qsizetype at = rest.indexOf(QString::fromLatin1(t), 0, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            r.ZaPrijmenim = rest.mid(at, 30);
            rest = rest.left(at).trimmed();
            if (rest.endsWith(u','))
                rest.chop(1);
            rest = RightTrimmed(rest);
            break;
        }
    }
    r.Prijmeni = rest;
    return r;
}

QString CutMarkedValue(const QString& marker, QString& text)
{
    // indexOf finds an empty text at 0, so an empty marker is turned into "not found" here.
    const qsizetype at = marker.isEmpty() ? -1 : text.indexOf(marker);
    if (at < 0)
        return QString();
    QString value = text.mid(at + marker.size());
    // With the marker at 0 the length would be -1, for which QString::left answers the whole text.
    text = text.left(std::max<qsizetype>(0, at - 1));
    const qsizetype comma = value.indexOf(u',');
    if (comma >= 0) {
        text += value.mid(comma);
        value.truncate(comma);
    }
    // A marker at the start leaves the comma of the next value in front: "v/456,k/0308" becomes
    // ",k/0308", then "k/0308".
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead) == u',')
        ++lead;
    text.remove(0, lead);
    return value;
}

QString AccountNumberPart(const QString& account)
{
    const qsizetype slash = account.indexOf(u'/');
    return slash < 0 ? QString() : account.left(slash);
}

QString AccountBankCode(const QString& account)
{
    const qsizetype slash = account.indexOf(u'/');
    if (slash < 0)
        return QString();
    const QString code = account.mid(slash + 1, 4);
    // Padding does not count as part of the code: "08  " after the slash has two characters and
    // gives an empty text.
    return RightTrimmed(code).size() < 4 ? QString() : code;
}

namespace {
// An empty column becomes two blanks, which sort below "09", so it is neither income nor expense.
QString Column2(const QString& column) { return column.left(2).leftJustified(2, u' '); }
bool Between(const QString& c, const char* low, const char* high)
{
    return c.compare(QLatin1String(low)) >= 0 && c.compare(QLatin1String(high)) <= 0;
}
} // namespace

bool IsIncomeColumn(const QString& column)
{
    const QString c = Column2(column);
    return Between(c, "09", "11") || Between(c, "17", "21") || c.compare(QLatin1String("30")) >= 0;
}

bool IsExpenseColumn(const QString& column)
{
    const QString c = Column2(column);
    return Between(c, "12", "16") || Between(c, "22", "29");
}

QString ImportText(const QString& text) { return RightTrimmed(text); }

} // namespace orbela::ledger
