#include "platform/db/sql/ReadOnlyQuery.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTime>
#include <chrono>
#include <sqlite3.h>

namespace orbela::db::sql {

namespace {

QString Refused(const QString& why)
{
    return QStringLiteral("SQL sestavy bylo odmítnuto: %1 Sestava smí data jen číst.").arg(why);
}

const QSet<QString>& FunctionSet()
{
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const QString& f : HarmlessSqlFunctions())
            s.insert(f);
        return s;
    }();
    return set;
}

struct TGuard {
    QString denied;   // first refused action, for the message
    std::chrono::steady_clock::time_point deadline;
    bool hasDeadline = false;
    const std::atomic<bool>* cancel = nullptr;
    bool timedOut = false;
    bool cancelled = false;
};

QString ActionName(int action, const char* a, const char* b)
{
    const QString arg1 = a ? QString::fromUtf8(a) : QString();
    const QString arg2 = b ? QString::fromUtf8(b) : QString();
    switch (action) {
    case SQLITE_INSERT: return QStringLiteral("zápis do tabulky %1").arg(arg1);
    case SQLITE_UPDATE: return QStringLiteral("změna tabulky %1").arg(arg1);
    case SQLITE_DELETE: return QStringLiteral("mazání z tabulky %1").arg(arg1);
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE: return QStringLiteral("zrušení tabulky %1").arg(arg1);
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE: return QStringLiteral("vytvoření tabulky %1").arg(arg1);
    case SQLITE_ATTACH: return QStringLiteral("připojení databáze (ATTACH)");
    case SQLITE_DETACH: return QStringLiteral("odpojení databáze (DETACH)");
    case SQLITE_PRAGMA: return QStringLiteral("příkaz PRAGMA %1").arg(arg1);
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT: return QStringLiteral("řízení transakce");
    case SQLITE_FUNCTION: return QStringLiteral("funkce %1").arg(arg2);
    case SQLITE_ALTER_TABLE: return QStringLiteral("změna struktury tabulky");
    default: return QStringLiteral("operace %1").arg(action);
    }
}

int Authorize(void* user, int action, const char* a, const char* b, const char*, const char*)
{
    auto* g = static_cast<TGuard*>(user);
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        if (b && FunctionSet().contains(QString::fromUtf8(b).toLower()))
            return SQLITE_OK;
        break;
    default:
        break;
    }
    if (g->denied.isEmpty())
        g->denied = ActionName(action, a, b);
    return SQLITE_DENY;
}

int Progress(void* user)
{
    auto* g = static_cast<TGuard*>(user);
    if (g->cancel && g->cancel->load()) {
        g->cancelled = true;
        return 1;
    }
    if (g->hasDeadline && std::chrono::steady_clock::now() > g->deadline) {
        g->timedOut = true;
        return 1;
    }
    return 0;
}

// Authorizer and progress handler for the lifetime of one statement.
class THooks {
public:
    THooks(sqlite3* db, TGuard& g) : db_(db)
    {
        sqlite3_set_authorizer(db_, Authorize, &g);
        sqlite3_progress_handler(db_, 1000, Progress, &g);
        // No value of an answer may grow beyond this (a doubling recursive CTE).
        length_ = sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    }
    ~THooks()
    {
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, length_);
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        sqlite3_set_authorizer(db_, nullptr, nullptr);
    }
private:
    static constexpr int kMaxValueBytes = 16 * 1024 * 1024;
    sqlite3* db_;
    int length_ = 0;
};

struct TStmtHolder {
    sqlite3_stmt* st = nullptr;
    ~TStmtHolder() { sqlite3_finalize(st); }
};

void Bind(sqlite3_stmt* st, int index, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(st, index, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(st, index, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, index, v.toDouble());
        return;
    case QMetaType::QDate: {
        const QByteArray u = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime: {
        const QByteArray u = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
        sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QTime: {
        const QByteArray u = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
        sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray u = v.toString().toUtf8();
        sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

QVariant Value(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL: return QVariant();
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    }
}

// The first word of the text, past blanks, comments and opening brackets.
QString FirstWord(const QString& s)
{
    int i = 0;
    const int n = int(s.size());
    for (;;) {
        while (i < n && (s[i].isSpace() || s[i] == QLatin1Char('(')))
            ++i;
        if (s.mid(i, 2) == QLatin1String("--")) {
            const int e = s.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? n : e;
            continue;
        }
        if (s.mid(i, 2) == QLatin1String("/*")) {
            const int e = s.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
            continue;
        }
        break;
    }
    int j = i;
    while (j < n && s[j].isLetter())
        ++j;
    return s.mid(i, j - i).toLower();
}

} // namespace

const QStringList& HarmlessSqlFunctions()
{
    static const QStringList list = {
        // aggregates
        QStringLiteral("count"), QStringLiteral("sum"), QStringLiteral("total"), QStringLiteral("avg"),
        QStringLiteral("min"), QStringLiteral("max"), QStringLiteral("group_concat"),
        // values
        QStringLiteral("abs"), QStringLiteral("round"), QStringLiteral("coalesce"), QStringLiteral("ifnull"),
        QStringLiteral("nullif"), QStringLiteral("iif"), QStringLiteral("typeof"), QStringLiteral("sign"),
        QStringLiteral("floor"), QStringLiteral("ceil"), QStringLiteral("ceiling"), QStringLiteral("trunc"),
        QStringLiteral("mod"),
        // texts
        QStringLiteral("length"), QStringLiteral("lower"), QStringLiteral("upper"), QStringLiteral("substr"),
        QStringLiteral("substring"), QStringLiteral("trim"), QStringLiteral("ltrim"), QStringLiteral("rtrim"),
        QStringLiteral("replace"), QStringLiteral("instr"), QStringLiteral("printf"), QStringLiteral("format"),
        QStringLiteral("char"), QStringLiteral("unicode"), QStringLiteral("like"), QStringLiteral("glob"),
        QStringLiteral("quote"), QStringLiteral("hex"),
        // dates
        QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("datetime"),
        QStringLiteral("julianday"), QStringLiteral("strftime"),
        // the layer's Czech prefix match
        QStringLiteral("cz_prefix"),
    };
    return list;
}

TQueryAnswer RunReadOnlyQuery(sqlite3* db, const QString& sqliteSql, const QVariantMap& params,
                              const TReadOnlyOptions& options)
{
    TGuard guard;
    guard.cancel = options.Cancel;
    if (options.TimeLimitMs > 0) {
        guard.hasDeadline = true;
        guard.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.TimeLimitMs);
    }
    THooks hooks(db, guard);

    const QByteArray utf8 = sqliteSql.toUtf8();
    TStmtHolder stmt;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt.st, &tail);
    if (rc != SQLITE_OK) {
        if (!guard.denied.isEmpty())
            throw ESqlError(Refused(QStringLiteral("obsahuje %1.").arg(guard.denied)));
        throw ESqlError(QStringLiteral("Chyba v SQL sestavy: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    if (!stmt.st)
        throw ESqlError(QStringLiteral("Chyba v SQL sestavy: dotaz je prázdný."));
    // Only blanks and comments may follow the statement.
    {
        TStmtHolder next;
        const char* rest = tail;
        const int rc2 = sqlite3_prepare_v2(db, rest, int(utf8.constData() + utf8.size() - rest), &next.st, nullptr);
        if (rc2 != SQLITE_OK || next.st)
            throw ESqlError(Refused(QStringLiteral("obsahuje více než jeden příkaz.")));
    }
    guard.denied.clear();
    const QString word = FirstWord(sqliteSql);
    if (word != u"select" && word != u"with" && word != u"values")
        throw ESqlError(Refused(QStringLiteral("není to dotaz SELECT.")));
    if (!sqlite3_stmt_readonly(stmt.st))
        throw ESqlError(Refused(QStringLiteral("příkaz by měnil data.")));

    const int count = sqlite3_bind_parameter_count(stmt.st);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt.st, i);
        if (!name || (name[0] != ':' && name[0] != '@' && name[0] != '$'))
            throw ESqlError(QStringLiteral("Chyba v SQL sestavy: nepojmenovaný parametr."));
        const QString key = QString::fromUtf8(name + 1);
        auto it = params.constFind(key);
        if (it == params.constEnd()) {
            // names of parameters ignore case, as the old engine's did
            bool found = false;
            for (auto p = params.constBegin(); p != params.constEnd(); ++p) {
                if (p.key().compare(key, Qt::CaseInsensitive) == 0) {
                    Bind(stmt.st, i, p.value());
                    found = true;
                    break;
                }
            }
            if (!found)
                throw ESqlError(QStringLiteral("Chyba v SQL sestavy: chybí hodnota parametru %1.").arg(key));
        } else {
            Bind(stmt.st, i, *it);
        }
    }

    TQueryAnswer answer;
    const int columns = sqlite3_column_count(stmt.st);
    for (int i = 0; i < columns; ++i) {
        answer.Columns << QString::fromUtf8(sqlite3_column_name(stmt.st, i));
        const char* decl = sqlite3_column_decltype(stmt.st, i);
        answer.DeclaredTypes << (decl ? QString::fromUtf8(decl) : QString());
        answer.OriginSchemas << QString::fromUtf8(sqlite3_column_database_name(stmt.st, i));
        answer.OriginTables << QString::fromUtf8(sqlite3_column_table_name(stmt.st, i));
        answer.OriginColumns << QString::fromUtf8(sqlite3_column_origin_name(stmt.st, i));
    }
    while ((rc = sqlite3_step(stmt.st)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << Value(stmt.st, i);
        answer.Rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        if (guard.cancelled)
            throw ESqlError(QStringLiteral("Příprava sestavy byla přerušena."));
        if (guard.timedOut)
            throw ESqlError(QStringLiteral("Dotaz sestavy trval déle než %1 s a byl přerušen.")
                                .arg(options.TimeLimitMs / 1000.0));
        if (!guard.denied.isEmpty())
            throw ESqlError(Refused(QStringLiteral("obsahuje %1.").arg(guard.denied)));
        throw ESqlError(QStringLiteral("Chyba v SQL sestavy: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    return answer;
}

TQueryAnswer RunReportSql(sqlite3* db, const QString& reportSql, const ISqlCatalog& catalog,
                          const QVariantMap& params, const TReadOnlyOptions& options)
{
    const TTranslatedSql t = TranslateSql(reportSql, catalog);
    if (t.Kind != TTranslatedSql::TKind::Query)
        throw ESqlError(Refused(QStringLiteral("není to dotaz SELECT.")));
    return RunReadOnlyQuery(db, t.Sql, params, options);
}

} // namespace orbela::db::sql
