// Moving a firm's data and renaming it: the list is the commit point, the
// old folders are held for exclusive use while they are copied, and an old
// folder is offered for deletion only where no new one lies in or around it.
#include "admin/firms/FirmAdmin.h"
#include "admin/firms/FirmAdminFixture.h"
#include "platform/file/OwnedTempFile.h"
#include "support/CrashShim.h"
#include "support/KilledBuilder.h"
#include "support/QtPrinters.h"
#include "support/SmallFileSystem.h"
#include "support/ZipCraft.h"

#include <QDirIterator>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace orbela;
using namespace orbela::test;

namespace {

class FirmLocation : public FirmAdminFixture {
public:
    admin::TFirmLocation Where(const QString& name)
    {
        admin::TFirmLocation l;
        l.Name = name;
        EXPECT_TRUE(dmG->FindUcFirma(name, l.Folder, l.Root, l.Shared));
        return l;
    }
};

struct TLocationCase {
    const char* what;
    // Builds the firm "Alfa" (and what else the row needs); gives the new location.
    std::function<admin::TFirmLocation(FirmLocation&)> arrange;
    std::vector<std::pair<int, QString>> answers;
    bool done;
    std::function<void(FirmLocation&)> check;
};

// A table of each moved module folder, filled with 1,000 rows.
struct TFilled {
    const char* folder;
    const char* table;
    const char* fill;
};
const TFilled kFilled[] = {
    {"LDATA/S", "Ldruhy", "INSERT INTO %1.Ldruhy(Druh, Nazev) SELECT 'D' || i, 'druh ' || i FROM n"},
    {"CDATA/S", "Cdenik", "INSERT INTO %1.Cdenik(DoklRada, DoklCislo, Klic) SELECT 'PD', 'C' || i, i FROM n"},
    {"KData/S", "Kjizdy", "INSERT INTO %1.Kjizdy(Vozidlo, Datum, Stanice, Klic) SELECT 'V', '2026-01-01', '01', i FROM n"},
};

admin::TFirmLocation Local(const QString& name, const QString& folder)
{
    return {name, folder, QString(), false};
}

admin::TFirmLocation Shared(const QString& name, const QString& folder, const QString& root)
{
    return {name, folder, root, true};
}

} // namespace

TEST_F(FirmLocation, MovesRenamesAndRefusals)
{
    const std::vector<TLocationCase> cases = {
        {"name only: re-registered, nothing copied, reopened under the new name",
         [](FirmLocation& t) {
             t.Firm("Alfa", "ALFA");
             EXPECT_TRUE(shell::OpenFirma("Alfa", false));
             return Local("Alfa nová", "ALFA");
         },
         {}, true,
         [](FirmLocation& t) {
             EXPECT_FALSE(t.Registered("Alfa"));
             EXPECT_EQ(t.Where("Alfa nová").Folder, "ALFA");
             EXPECT_EQ(shell::Firma(), "Alfa nová");
             EXPECT_EQ(QDir(data::DataDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"ALFA"});
         }},
        {"sharing on: the shared tables go under the root, the local folder stays",
         [](FirmLocation& t) {
             t.Firm("Alfa", "ALFA");
             return Shared("Alfa", "ALFA", t.net);
         },
         {}, true,
         [](FirmLocation& t) {
             const admin::TFirmLocation now = t.Where("Alfa");
             EXPECT_TRUE(now.Shared);
             EXPECT_EQ(t.MarkOf(QDir(t.net).filePath("ALFA")), "Alfa");
             EXPECT_TRUE(QFileInfo::exists(t.Dir("ALFA/LDATA/L/data.sqlite")));
         }},
        {"sharing off: the shared tables come back, only the old shared folder is offered",
         [](FirmLocation& t) {
             t.SharedFirm("Alfa", "ALFA", t.net);
             return Local("Alfa", "ALFA");
         },
         {{ui::IDYES, "/net/ALFA\ns původními daty z disku?"}}, true,
         [](FirmLocation& t) {
             EXPECT_FALSE(t.Where("Alfa").Shared);
             EXPECT_EQ(t.MarkOf(t.Dir("ALFA")), "Alfa");
             EXPECT_TRUE(QFileInfo::exists(t.Dir("ALFA/LDATA/L/data.sqlite")));
             EXPECT_FALSE(QFileInfo::exists(QDir(t.net).filePath("ALFA")));
         }},
        {"a folder name a file system or an archive does not take is refused, its characters named",
         [](FirmLocation& t) {
             t.Firm("Alfa", "ALFA");
             return Local("Alfa", "ALFA*2");
         },
         {{ui::IDOK, "Název složky firmy \"ALFA*2\" není platný.\nV názvu složky se nesmí vyskytovat žádný z "
                     "následujících znaků / \\ : * ? \" < > |\nani řídicí znaky (tabulátor, konec řádku a jiné)."}},
         false,
         [](FirmLocation& t) {
             EXPECT_EQ(t.Where("Alfa").Folder, "ALFA");
             EXPECT_EQ(QDir(data::DataDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"ALFA"});
         }},
        {"a target another firm uses is refused",
         [](FirmLocation& t) {
             t.Firm("Alfa", "ALFA");
             t.Firm("Beta", "BETA");
             return Local("Alfa", "BETA");
         },
         {{ui::IDOK, "používá firma Beta"}}, false,
         [](FirmLocation& t) {
             EXPECT_EQ(t.Where("Alfa").Folder, "ALFA");
             EXPECT_EQ(t.MarkOf(t.Dir("BETA")), "Beta");
         }},
        {"a target with stale data asks; No leaves both",
         [](FirmLocation& t) {
             t.Firm("Alfa", "ALFA");
             QString error;
             EXPECT_TRUE(schema::SetupEmptyFirm(t.dataRoot, "STARA", &error));
             t.Mark(t.Dir("STARA"), "Stará");
             return Local("Alfa", "STARA");
         },
         {{ui::IDNO, "již obsahuje data. Chcete je nahradit daty firmy Alfa?"}}, false,
         [](FirmLocation& t) {
             EXPECT_EQ(t.Where("Alfa").Folder, "ALFA");
             EXPECT_EQ(t.MarkOf(t.Dir("ALFA")), "Alfa");
             EXPECT_EQ(t.MarkOf(t.Dir("STARA")), "Stará");
         }},
        {"an old folder holding the new shared folder is not offered",
         [](FirmLocation& t) {
             t.Firm("Alfa", "ALFA");
             return Shared("Alfa", "ALFA2", t.Dir("ALFA"));
         },
         {}, true,
         [](FirmLocation& t) {
             EXPECT_EQ(t.Where("Alfa").Folder, "ALFA2");
             EXPECT_EQ(t.MarkOf(t.Dir("ALFA/ALFA2")), "Alfa");
             EXPECT_TRUE(QFileInfo::exists(t.Dir("ALFA2/LDATA/L/data.sqlite")));
         }},
        {"a firm another station works in is refused before any copy",
         [](FirmLocation& t) {
             t.Firm("Alfa", "ALFA");
             t.HeldByOther(t.Dir("ALFA/CDATA/S"), "Cdenik");
             return Shared("Alfa", "ALFA", t.net);
         },
         {{ui::IDOK, "Firmu Alfa právě používá jiný uživatel (Karel). Umístění dat nebylo změněno."}}, false,
         [](FirmLocation& t) {
             EXPECT_FALSE(t.Where("Alfa").Shared);
             EXPECT_FALSE(QFileInfo::exists(QDir(t.net).filePath("ALFA")));
         }},
        // The target's folders are tried before the firm closes: a place that
        // cannot be made or written refuses with the firm open and nothing made.
        {"a module folder's name taken by a file: refused with the firm open",
         [](FirmLocation& t) {
             t.Firm("Alfa", "ALFA");
             EXPECT_TRUE(shell::OpenFirma("Alfa", false));
             QDir().mkpath(QDir(t.net).filePath("ALFA/KData"));
             QFile blocker(QDir(t.net).filePath("ALFA/KData/S"));
             EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
             return Shared("Alfa", "ALFA", t.net);
         },
         {{ui::IDOK, "/ALFA/KData/S nelze vytvořit."}}, false,
         [](FirmLocation& t) {
             EXPECT_FALSE(t.Where("Alfa").Shared);
             EXPECT_EQ(shell::Firma(), "Alfa");
             EXPECT_FALSE(QFileInfo::exists(QDir(t.net).filePath("ALFA/LDATA")));
         }},
        {"a place nobody may write: refused with the firm open",
         [](FirmLocation& t) {
             t.Firm("Alfa", "ALFA");
             EXPECT_TRUE(shell::OpenFirma("Alfa", false));
             return Shared("Alfa", "ALFA", "/proc/sys");
         },
         {{ui::IDOK, "Složku /proc/sys/ALFA nelze vytvořit."}}, false,
         [](FirmLocation& t) {
             EXPECT_FALSE(t.Where("Alfa").Shared);
             EXPECT_EQ(shell::Firma(), "Alfa");
         }},
        {"a local folder's name taken by a file: refused",
         [](FirmLocation& t) {
             t.Firm("Alfa", "ALFA");
             QFile blocker(t.Dir("SOUBOR"));
             EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
             return Local("Alfa", "SOUBOR");
         },
         {{ui::IDOK, "SOUBOR nelze vytvořit."}}, false,
         [](FirmLocation& t) {
             EXPECT_EQ(t.Where("Alfa").Folder, "ALFA");
             EXPECT_TRUE(QFileInfo(t.Dir("SOUBOR")).isFile());
         }},
        // A copy that fails past the checks (here on a file of the firm whose
        // name a folder takes in a module folder that was there) undoes what
        // it made, the database it copied into that folder too, and opens the
        // firm it closed again.
        {"a copy failing after the firm closed: list and old folders unchanged, the firm open again",
         [](FirmLocation& t) {
             t.Firm("Alfa", "ALFA");
             QFile note(t.Dir("ALFA/LDATA/S/poznamka.txt"));
             EXPECT_TRUE(note.open(QIODevice::WriteOnly));
             note.write("x");
             QDir().mkpath(QDir(t.net).filePath("ALFA/LDATA/S/poznamka.txt"));
             EXPECT_TRUE(shell::OpenFirma("Alfa", false));
             return Shared("Alfa", "ALFA", t.net);
         },
         {{ui::IDOK, "Při kopírování dat Alfa\nz  "}}, false,
         [](FirmLocation& t) {
             EXPECT_FALSE(t.Where("Alfa").Shared);
             EXPECT_EQ(t.MarkOf(t.Dir("ALFA")), "Alfa");
             EXPECT_FALSE(QFileInfo::exists(QDir(t.net).filePath("ALFA/LDATA/S/data.sqlite")));
             EXPECT_EQ(shell::Firma(), "Alfa");
             EXPECT_TRUE(t.dmG->FirmConnected());
         }},
    };
    for (const TLocationCase& c : cases) {
        SCOPED_TRACE(c.what);
        shell::CloseFirma();
        other.clear();
        for (const admin::TFirmRow& row : admin::ReadFirmList())
            dmG->DeleteUcFirma(row.Name);
        sys::DeleteDirectory(data::DataDir());
        sys::DeleteDirectory(net);
        QDir().mkpath(data::DataDir());
        QDir().mkpath(net);
        const admin::TFirmLocation to = c.arrange(*this);
        for (const auto& [answer, text] : c.answers)
            boxes.Expect(answer, text);
        EXPECT_EQ(admin::RelocateFirm(Where("Alfa"), to, "Vlastnosti firmy"), c.done);
        EXPECT_EQ(boxes.Pending(), 0u);
        c.check(*this);
    }
}

TEST_F(FirmLocation, NothingChangedEndsAtOnceAndARootMustBeAnExistingAbsoluteFolder)
{
    Firm("Alfa", "ALFA");
    EXPECT_TRUE(admin::RelocateFirm(Where("Alfa"), Local("Alfa", "ALFA"), "x"));
    for (const QString& root : {QStringLiteral("relativni/cesta"), tmp.file("chybi")}) {
        boxes.Expect(ui::IDOK, "Složka " + root + " neexistuje.");
        EXPECT_FALSE(admin::RelocateFirm(Where("Alfa"), Shared("Alfa", "ALFA", root), "x"));
    }
    EXPECT_FALSE(Where("Alfa").Shared);
}

// A move onto a full disk says so in Czech, with the folders, and leaves the
// firm where it was.
TEST_F(FirmLocation, AMoveOntoAFullDiskTellsItsCause)
{
    orbela::test::TSmallFileSystem fs(256);
    ORBELA_NEED_SMALL_FS(fs);
    Firm("Alfa", "ALFA");
    boxes.Expect(ui::IDOK, "Při kopírování dat Alfa\nz  " + Dir("ALFA") + "\ndo " + fs.File("ALFA")
                               + "\ndošlo k chybě:\n");
    EXPECT_FALSE(admin::RelocateFirm(Where("Alfa"), Shared("Alfa", "ALFA", fs.Path()), "x"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Shown()[0].text.endsWith(": na disku není dost místa")) << boxes.Shown()[0].text.toStdString();
    EXPECT_FALSE(Where("Alfa").Shared);
    EXPECT_FALSE(QFileInfo::exists(fs.File("ALFA")));
}

// A move killed at any write of its copies or of the firm list: the list then
// names the old folders with all their data or the new ones with all of it.
TEST_F(FirmLocation, AKillAtAnyWriteLeavesTheOldFoldersOrCompleteNewOnes)
{
    const QString old = Firm("Alfa", "ALFA");
    for (const TFilled& f : kFilled)
        OnFolder(QDir(old).filePath(f.folder),
                 QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) ")
                     + QLatin1String(f.fill));
    admin::TFirmLocation from{"Alfa", "ALFA", data::DataDir(), false};
    const admin::TFirmLocation to{"Alfa", "ALFA", net, true};
    const QString mainFile = tmp.file("child.sqlite");
    // The move in a child process of its own session, every file over the shim.
    auto move = [&] {
        db::TSessionOptions o;
        o.Vfs = "crashshim";
        db::TSession s(mainFile, o);
        auto g = data::CreateDataModule<data::TdmG>(s);
        if (!admin::RelocateFirm(from, to, "Vlastnosti firmy"))
            throw std::runtime_error("refused");
    };
    int killed = 0;
    for (int k = 1;; ++k) {
        SCOPED_TRACE(k);
        const int code = RunShimmed(k, true, move);
        ASSERT_TRUE(code == 77 || code >= 10) << "the move failed in the child: " << code;
        QString folder, root;
        bool shared = false;
        ASSERT_TRUE(dmG->FindUcFirma("Alfa", folder, root, shared));
        const QString where = shared ? QDir(net).filePath("ALFA") : old;
        EXPECT_EQ(MarkOf(where), "Alfa");
        for (const TFilled& f : kFilled)
            EXPECT_EQ(OnFolder(QDir(where).filePath(f.folder), QStringLiteral("SELECT count(*) FROM %1.") + f.table).toInt(),
                      1000)
                << f.table;
        if (code != 77) {
            EXPECT_TRUE(shared); // the whole move ran
            break;
        }
        ++killed;
        // Back to the start for the next write.
        if (shared) {
            ASSERT_TRUE(dmG->RegisterUcFirma("Alfa", "Alfa", "ALFA", false, data::DataDir()));
        }
        sys::DeleteDirectory(QDir(net).filePath("ALFA"));
        if (HasFailure())
            break;
    }
    EXPECT_GT(killed, 10);
}

// Each kind of firm renamed (its folder bears its name), given its data's
// shared part under a network root and taking it back: every folder its
// modules connect to is there, every file is carried (the logo at the shared
// folder's root among them), the firm opens with the same tables, the old
// folder is gone after Yes, and the open firm is open again afterwards.
TEST_F(FirmLocation, EachKindOfFirmOpensWithItsDataAfterARenameOrAMove)
{
    const QString kinds[] = {"P", "J", "H"};
    // The digest of every module folder of the firm as it is registered,
    // by the folder's place inside the firm's local or shared folder.
    auto tables = [&](const QString& name) {
        std::map<QString, std::map<std::string, std::string>> all;
        const admin::TFirmLocation l = Where(name);
        for (const QString& sub : schema::FirmModuleFolders())
            all[sub] = Digest(QDir(sub.endsWith("/S") ? admin::SharedDirOf(l) : admin::LocalDirOf(l)).filePath(sub));
        return all;
    };
    struct TStep {
        const char* what;
        std::function<admin::TFirmLocation(FirmLocation&)> to;
        std::vector<const char*> oldFolders; // the old folders offered for deletion
    };
    const TStep steps[] = {
        {"renamed: the folder of its name moves", [](FirmLocation&) { return Local("Alfa Nova", "Alfa Nova"); }, {"/Alfa\ns"}},
        {"shared under the root", [](FirmLocation& t) { return Shared("Alfa Nova", "Alfa Nova", t.net); }, {}},
        {"moved and shared elsewhere",
         [](FirmLocation& t) {
             QDir().mkpath(QDir(t.tmp.file("net2")).path());
             return Shared("Alfa Nova", "ALFA2", t.tmp.file("net2"));
         },
         {"DATA/Alfa Nova\ns", "net/Alfa Nova\ns"}},
        {"back to one folder", [](FirmLocation&) { return Local("Alfa", "Alfa"); }, {"DATA/ALFA2\ns", "net2/ALFA2\ns"}},
    };
    for (const QString& kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        shell::CloseFirma();
        for (const admin::TFirmRow& row : admin::ReadFirmList())
            dmG->DeleteUcFirma(row.Name);
        sys::DeleteDirectory(data::DataDir());
        sys::DeleteDirectory(net);
        sys::DeleteDirectory(tmp.file("net2"));
        QDir().mkpath(data::DataDir());
        QDir().mkpath(net);
        const QString root = Firm("Alfa", "Alfa");
        OnFolder(QDir(root).filePath("LDATA/S"), "UPDATE %1.LFirma SET TypOrganizace='" + kind + "'");
        for (const TFilled& f : kFilled)
            OnFolder(QDir(root).filePath(f.folder),
                     QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) ")
                         + QLatin1String(f.fill));
        OnFolder(QDir(root).filePath("LDATA/L"), "INSERT INTO %1.LMsg DEFAULT VALUES");
        const QByteArray logo("BM logo of the firm"), note("a note kept beside the tables");
        WriteBytes(QDir(root).filePath("logo.bmp"), logo);
        WriteBytes(QDir(root).filePath("LDATA/S/poznamka.txt"), note);
        ASSERT_TRUE(shell::OpenFirma("Alfa", false));
        const auto before = tables("Alfa");
        QString name = "Alfa";
        for (const TStep& step : steps) {
            SCOPED_TRACE(step.what);
            const admin::TFirmLocation to = step.to(*this);
            const QString oldLocal = admin::LocalDirOf(Where(name)), oldShared = admin::SharedDirOf(Where(name));
            for (const char* question : step.oldFolders)
                boxes.Expect(ui::IDYES, question);
            ASSERT_TRUE(admin::RelocateFirm(Where(name), to, "Vlastnosti firmy"));
            EXPECT_EQ(boxes.Pending(), 0u);
            name = to.Name;
            EXPECT_EQ(shell::Firma(), name); // the open firm is open again
            shell::CloseFirma();
            ASSERT_TRUE(shell::OpenFirma(name, false));
            EXPECT_EQ(tables(name), before);
            EXPECT_EQ(dmL->GetTypOrganizace(), kind);
            EXPECT_EQ(ReadBytes(QDir(admin::SharedDirOf(Where(name))).filePath("logo.bmp")), logo);
            EXPECT_EQ(ReadBytes(QDir(admin::SharedDirOf(Where(name))).filePath("LDATA/S/poznamka.txt")), note);
            for (const QString& old : {oldLocal, oldShared})
                if (!sys::SameDirectory(old, admin::LocalDirOf(Where(name))) && !sys::SameDirectory(old, admin::SharedDirOf(Where(name)))) {
                    EXPECT_FALSE(QFileInfo::exists(old)) << old.toStdString();
                }
        }
    }
}

// A copy into a firm's folders killed half way (a move of its data) left its
// temporary files there: they go when the firm opens, in its local and its
// shared folders; those of a copy still running stay.
TEST_F(FirmLocation, OpeningAFirmRemovesWhatKilledCopiesLeftInItsFolders)
{
    SharedFirm("Alfa", "ALFA", net);
    const admin::TFirmLocation where = Where("Alfa");
    const QString localFolder = QDir(admin::LocalDirOf(where)).filePath("LDATA/L");
    const QString sharedFolder = QDir(admin::SharedDirOf(where)).filePath("CDATA/S");
    const QString base = QString::fromLatin1(db::kFolderFileName);
    ASSERT_FALSE(KilledBuilder(localFolder, base).isEmpty());
    ASSERT_FALSE(KilledBuilder(sharedFolder, base).isEmpty());
    file::TOwnedTempFile running;
    ASSERT_TRUE(running.Claim(sharedFolder, base));
    WriteBytes(running.Path(), "a copy being written");
    auto hidden = [](const QString& folder) {
        return QDir(folder).entryList(QStringList{QStringLiteral(".data.sqlite.*")}, QDir::Files | QDir::Hidden, QDir::Name);
    };
    ASSERT_EQ(hidden(localFolder).size(), 3);

    ASSERT_TRUE(shell::OpenFirma("Alfa", false));
    EXPECT_EQ(hidden(localFolder).join(u' '), QString());
    const QString runningName = QFileInfo(running.Path()).fileName();
    EXPECT_EQ(hidden(sharedFolder).join(u' '), runningName + " " + runningName + ".owner");
}

// A move into a new folder killed part way, at fixed writes and then at
// random moments: after the next start nothing of it is left in its new folder
// (no temporary file, owner file, journal or half-made folder), no record of
// it stays, and the firm opens whole from where the list names it.
TEST_F(FirmLocation, AKilledMoveLeavesNothingInItsNewFolderAfterTheNextStart)
{
    const QString old = Firm("Alfa", "ALFA");
    for (const TFilled& f : kFilled)
        OnFolder(QDir(old).filePath(f.folder),
                 QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) ")
                     + QLatin1String(f.fill));
    const admin::TFirmLocation from{"Alfa", "ALFA", data::DataDir(), false};
    const admin::TFirmLocation to{"Alfa", "NOVA", data::DataDir(), false};
    const QString target = data::DataFileName("NOVA");
    const QString mainFile = tmp.file("child.sqlite");
    auto session = [&](bool shimmed) {
        db::TSessionOptions o;
        if (shimmed)
            o.Vfs = "crashshim";
        return std::make_unique<db::TSession>(mainFile, o);
    };
    auto move = [&] {
        auto s = session(true);
        auto g = data::CreateDataModule<data::TdmG>(*s);
        if (!admin::RelocateFirm(from, to, "Vlastnosti firmy"))
            throw std::runtime_error("refused");
    };
    // The next start: the program's global data module made anew.
    auto start = [&] {
        auto s = session(false);
        auto g = data::CreateDataModule<data::TdmG>(*s);
    };
    // What the killed move left: files and folders under its target, and records.
    auto leftovers = [&] {
        QStringList found;
        QDirIterator it(target, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(".tmp"))
                found << path;
        }
        for (const QString& name : QDir(data::DataDir()).entryList({".firmcopy.*"}, QDir::Files | QDir::Hidden))
            found << name;
        return found;
    };
    // After a kill and a start: the list names the old folder or the new one,
    // whole; an uncommitted target is gone, a committed one holds no leftovers.
    auto check = [&](bool& moved) {
        ASSERT_GE(RunShimmed(-1, false, start), 10) << "the start failed";
        QString folder, root;
        bool shared = false;
        ASSERT_TRUE(dmG->FindUcFirma("Alfa", folder, root, shared));
        moved = folder == "NOVA";
        const QString where = moved ? target : old;
        EXPECT_EQ(MarkOf(where), "Alfa");
        for (const TFilled& f : kFilled)
            EXPECT_EQ(OnFolder(QDir(where).filePath(f.folder), QStringLiteral("SELECT count(*) FROM %1.") + f.table).toInt(),
                      1000)
                << f.table;
        EXPECT_EQ(leftovers().join(' ').toStdString(), "");
        if (!moved) {
            EXPECT_FALSE(QFileInfo::exists(target)) << "a half-made folder is left";
        }
        // Back to the start for the next kill.
        if (moved) {
            ASSERT_TRUE(dmG->RegisterUcFirma("Alfa", "Alfa", "ALFA", false, data::DataDir()));
        }
        sys::DeleteDirectory(target);
    };

    int killed = 0;
    for (const int k : {1, 3, 8, 20, 40, 80, 160}) {
        SCOPED_TRACE(k);
        const int code = RunShimmed(k, true, move);
        ASSERT_TRUE(code == 77 || code >= 10) << "the move failed in the child: " << code;
        killed += code == 77;
        bool moved = false;
        check(moved);
        if (HasFailure() || code != 77)
            break;
    }
    EXPECT_GE(killed, 3);

    // SIGKILL from outside at random moments of a move without the shim.
    std::mt19937 random(107);
    for (int run = 0; run < 4 && !HasFailure(); ++run) {
        const int delay = std::uniform_int_distribution<int>(0, 120)(random);
        SCOPED_TRACE(delay);
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                db::TSessionOptions o;
                db::TSession s(mainFile, o);
                auto g = data::CreateDataModule<data::TdmG>(s);
                admin::RelocateFirm(from, to, "Vlastnosti firmy");
            } catch (...) {
            }
            ::_exit(0);
        }
        ::usleep(useconds_t(delay) * 1000);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        bool moved = false;
        check(moved);
    }
}

// The new-firm wizard's copy of the example firm's data into a new folder,
// killed at fixed writes: after the next start nothing of the new folder is
// left, no record stays, the firm list does not name it, and the example and
// the firm already there open whole.
TEST_F(FirmLocation, AKilledCopyOfTheWizardLeavesNothingInItsNewFolderAfterTheNextStart)
{
    const QString alfa = Firm("Alfa", "ALFA");
    QString error;
    const QString example = data::SamplePicturesDir("P");
    ASSERT_TRUE(schema::SetupFirmRoot(example, &error)) << error.toStdString();
    const QString fill = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) ");
    for (const TFilled& f : kFilled) {
        OnFolder(QDir(example).filePath(f.folder), fill + QLatin1String(f.fill));
        OnFolder(QDir(alfa).filePath(f.folder), fill + QLatin1String(f.fill));
    }
    admin::TNewFirm firm;
    firm.Name = "Nova";
    firm.Kind = "P";
    firm.OwnFolder = true;
    firm.FolderText = "NOVA";
    firm.Sample = true;
    const QString target = data::DataFileName("NOVA");
    const QString mainFile = tmp.file("child.sqlite");
    auto session = [&](bool shimmed) {
        db::TSessionOptions o;
        if (shimmed)
            o.Vfs = "crashshim";
        return std::make_unique<db::TSession>(mainFile, o);
    };
    auto create = [&] {
        auto s = session(true);
        auto g = data::CreateDataModule<data::TdmG>(*s);
        admin::TNewFirmMade made;
        if (!admin::CreateNewFirmData(firm, made))
            throw std::runtime_error("refused");
        ::_exit(2);   // made, not registered: the wizard waits for "D&okončit"
    };
    auto start = [&] {
        auto s = session(false);
        auto g = data::CreateDataModule<data::TdmG>(*s);
    };
    int killed = 0;
    for (const int k : {1, 3, 8, 20, 40, 80, 160, 100000}) {
        SCOPED_TRACE(k);
        const int code = RunShimmed(k, true, create);
        ASSERT_TRUE(code == 77 || code == 2) << "the copy failed in the child: " << code;
        killed += code == 77;
        ASSERT_GE(RunShimmed(-1, false, start), 10) << "the start failed";
        EXPECT_FALSE(QFileInfo::exists(target)) << "a half-made folder is left";
        EXPECT_EQ(QDir(data::DataDir()).entryList({".firmcopy.*"}, QDir::Files | QDir::Hidden).join(' ').toStdString(), "");
        EXPECT_FALSE(Registered("Nova"));
        for (const QString& whole : {example, alfa})
            for (const TFilled& f : kFilled)
                EXPECT_EQ(OnFolder(QDir(whole).filePath(f.folder), QStringLiteral("SELECT count(*) FROM %1.") + f.table).toInt(),
                          1000)
                    << f.table << " in " << whole.toStdString();
        EXPECT_EQ(MarkOf(alfa), "Alfa");
        if (HasFailure())
            break;
    }
    EXPECT_GE(killed, 3);
}
