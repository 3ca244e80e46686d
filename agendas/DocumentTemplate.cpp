/*
 * Turns a document with its item rows into a text template and creates a new document from such a
 * text. The text is made of name=value lines: a Recs count, the header's fields, and item fields
 * prefixed with @ and the row number. Inserting parses the text first, then stores the header and
 * its items in one transaction, so a failure at any row undoes the whole document. Lists of kept
 * fields name what must not be copied from the template.
 */
#include "agendas/DocumentTemplate.h"

#include "agendas/RolledBack.h"

#include "lib/table/FTable.h"
#include "lib/table/StoreEvents.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "shell/forms/RecordTemplates.h"

#include <QRegularExpression>

#include <map>

namespace orbela::agendas {

const QStringList& DocumentTemplateKept()
{
    static const QStringList kept{QStringLiteral("Doklad"), QStringLiteral("Datum"), QStringLiteral("DoklRada"),
                                  QStringLiteral("DoklCislo"), QStringLiteral("Uctovano")};
    return kept;
}

const QStringList& ReceivablesTemplateKept()
{
    // These fields hold the new document's own numbers, dates, symbols and payment state, so a
    // template must not carry them over from the old one.
    static const QStringList kept{QStringLiteral("DokladS"),      QStringLiteral("DoklSRada"),
                                  QStringLiteral("DoklSCislo"),   QStringLiteral("Datum"),
                                  QStringLiteral("DatumSpl"),     QStringLiteral("VarSym"),
                                  QStringLiteral("ParovaciZnak"), QStringLiteral("Uhrazeno"),
                                  QStringLiteral("UhrazVlastni"), QStringLiteral("UhrazenoVse"),
                                  QStringLiteral("PocetZauctovan"), QStringLiteral("Zalohy"), QStringLiteral("ZalohyVlastni"),
                                  QStringLiteral("DatumPoslUhr")};
    return kept;
}

void InsertDocumentFromTemplate(db::TDataSet& dataSet, const QString& text, const QStringList& kept)
{
    shell::InsertTemplateText(dataSet, text,
                              [&kept](const db::TField& f) { return kept.contains(f.FieldName(), Qt::CaseInsensitive); });
}

} // namespace orbela::agendas

namespace orbela::agendas {

namespace {

struct TTemplateLines {
    QList<QPair<QString, QString>> Header;
    std::map<int, QList<QPair<QString, QString>>> Items;
    int Recs = 0;
};

// Splits each line at its first equals sign, so a value may contain more of them. Lines with no
// sign, or with nothing before it, are dropped.
TTemplateLines ParseTemplate(const QString& text)
{
    TTemplateLines t;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : text.split(lineEnd, Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString name = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (name.startsWith(u'@')) {
            // For "@12Text" the scan stops at i = 3, giving the number 12 and the field name
            // "Text". A missing, zero or overflowing number becomes 0 and the line is dropped, as
            // is one with no name after the digits.
            qsizetype i = 1;
            while (i < name.size() && name.at(i).isDigit())
                ++i;
            const int number = name.mid(1, i - 1).toInt();
            if (number > 0 && i < name.size())
                t.Items[number] << qMakePair(name.mid(i), value);
        } else if (name.compare(QLatin1String("Recs"), Qt::CaseInsensitive) == 0) {
            // Text that is not a number gives 0, and then no item is inserted.
            t.Recs = value.toInt();
        } else {
            t.Header << qMakePair(name, value);
        }
    }
    return t;
}

// The first line with the name wins. A missing name gives an empty text, just like an empty value,
// and SetFromTemplate then clears the field.
QString ValueOf(const QList<QPair<QString, QString>>& lines, const QString& name)
{
    for (const auto& l : lines)
        if (QString::compare(l.first, name, Qt::CaseInsensitive) == 0)
            return l.second;
    return {};
}

bool Copied(const db::TField& f, const QStringList& kept)
{
    return !f.Calculated() && f.CanModify() && !kept.contains(f.FieldName(), Qt::CaseInsensitive);
}

void SetFromTemplate(db::TField& f, const QString& value)
{
    if (value.isEmpty())
        f.Clear();
    else
        f.SetText(value);
}

} // namespace

QString DocumentWithItemsText(db::TDataSet& header, db::TDataSet& items)
{
    QString lines;
    int count = 0;
    items.DisableControls();
    // An empty table has no row to mark, so the bookmark stays empty and the return to it is
    // skipped.
    const db::TBookmark mark = items.IsEmpty() ? db::TBookmark() : items.GetBookmark();
    try {
        for (items.First(); !items.Eof(); items.Next()) {
            ++count;
            for (int i = 0; i < items.FieldCount(); ++i) {
                db::TField& f = items.Fields(i);
                // Rows are numbered from 1 in the order they are walked, and ParseTemplate relies
                // on that, since it rejects 0.
                lines += QStringLiteral("@%1%2=%3\r\n").arg(count).arg(f.FieldName(), f.Text());
            }
        }
        if (!mark.isEmpty())
            items.GotoBookmark(mark);
    } catch (...) {
        // DisableControls needs its matching call on this path too, or the controls bound to the
        // items would stop updating.
        items.EnableControls();
        throw;
    }
    items.EnableControls();
    if (lines.endsWith(QStringLiteral("\r\n")))
        lines.chop(2);
    QString head = shell::RecordTemplateText(header);
    // The header's closing line break is cut only when no item lines follow; otherwise it
    // separates the header from the first item.
    if (lines.isEmpty() && head.endsWith(QStringLiteral("\r\n")))
        head.chop(2);
    return QStringLiteral("Recs=%1\r\n").arg(count) + head + lines;
}

// Returns an empty text on success, otherwise the message for the user after everything has been
// rolled back. Errors raised before the try block go straight to the caller.
QString InsertDocumentWithItems(lib::TFTable& header, lib::TFTable& items, const QString& text,
                                const TItemsTemplate& how)
{
    const TTemplateLines t = ParseTemplate(text);
    // A record the user has in edit is saved first, as its own save does it,
    // outside the template's transaction: the template's rollback must never
    // take it along. A save refused there raises as that save does, with the
    // record still in edit as the user left it.
    items.CheckBrowseMode();
    header.CheckBrowseMode();
    // Taken before the first insert, so that Restore has the earlier positions to go back to after
    // a rollback.
    TDocumentPositions positions(header, items);
    db::TDatabase& database = *header.Database();
    QString failure;
    // Clears errors left from earlier work, so that the text read in the abort handler belongs to
    // this insert.
    ForgetRulesErrors();
    database.StartTransaction();
    try {
        header.Insert();
        for (int i = 0; i < header.FieldCount(); ++i) {
            db::TField& f = header.Fields(i);
            // Kept fields hold on to what the insert gave them. A field that may be copied but is
            // missing from the text is cleared, even if the insert had filled it.
            if (Copied(f, how.HeaderKept))
                SetFromTemplate(f, ValueOf(t.Header, f.FieldName()));
        }
        // Runs after the copy, so values set by the caller replace those of the template.
        if (how.HeaderValues)
            how.HeaderValues(header);
        // The header is stored before the first item is inserted, so the items join a document
        // that already exists within the transaction.
        header.Post();
        // Recs sets the number of rows, not the lines found. With Recs=3 and lines only for items
        // 1 and 3, three rows are inserted and the second has its copied fields cleared; lines
        // numbered above 3 are ignored.
        for (int n = 1; n <= t.Recs; ++n) {
            const auto it = t.Items.find(n);
            const QList<QPair<QString, QString>> lines = it == t.Items.end() ? QList<QPair<QString, QString>>() : it->second;
            items.Insert();
            {
                // Copied values are the template's: no question about them.
                lib::TStoreEvents quiet(items);
                // The detachment is meant for this block only. Fields in ItemLast are left out
                // here and set after it, in the order of that list, once the other values are in
                // place.
                quiet.Detach(lib::seOnChange);
                for (int i = 0; i < items.FieldCount(); ++i) {
                    db::TField& f = items.Fields(i);
                    if (Copied(f, how.ItemKept) && !how.ItemLast.contains(f.FieldName(), Qt::CaseInsensitive))
                        SetFromTemplate(f, ValueOf(lines, f.FieldName()));
                }
            }
            for (const QString& name : how.ItemLast)
                if (db::TField* f = items.FindField(name); f && Copied(*f, how.ItemKept))
                    SetFromTemplate(*f, ValueOf(lines, name));
            items.Post();
        }
        database.Commit();
    } catch (const db::EDeferredQuestion& q) {
        failure = RulesQuestionText(q);
        // The message must not stay empty, because an empty text is read below as success and the
        // rollback would be skipped.
        if (failure.isEmpty())
            failure = QStringLiteral("Doklad podle vzoru nelze uložit.");
    } catch (const db::EAbort&) {
        // A value the rules refused as it was set: their errors.
        failure = RulesErrorsText();
        if (failure.isEmpty())
            failure = QStringLiteral("Doklad podle vzoru nelze uložit.");
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure.isEmpty())
        return {};
    // The rollback comes first, so the positions are restored among the rows that remain once the
    // new ones are gone.
    database.Rollback();
    positions.Restore();
    return failure;
}

} // namespace orbela::agendas
