/*
 * Turns a report definition and its datasets into finished pages, one band at a time. Setup links
 * the bands and compiles their expressions; after that a stack of frames walks the datasets and
 * puts bands in a queue. The queue is always emptied before a frame moves on, so a queued band
 * still finds its own record current, or carries a snapshot of it. Placing a band lays out its
 * elements, breaks the page when the band does not fit, and adds items to the current page, which
 * goes to OnPage once its footers are placed. Callers use Start and then Step until it returns
 * false, or Run alone. Datasets moved on the way are put back by Finish, or by the destructor if
 * the run was abandoned.
 */
#include "platform/report/RpGenerator.h"

#include "platform/report/RpExpression.h"
#include "platform/report/RpRegistry.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>
#include <set>
#include <optional>

namespace orbela::report {

namespace {

const QString kNoRow = QStringLiteral("Sestavu nelze připravit: na stránku se nevejde žádný řádek.");

QString ExprError(const QString& element, const QString& why)
{
    return QStringLiteral("Chyba ve výrazu prvku %1: %2").arg(element, why);
}

// The texts an element puts in every item it makes (its name, its font's family, its
// mask) are taken from a table kept for the life of the program: a copy of one refers
// to the table's text with no count kept, so tens of thousands of items are made and
// freed without counting each copy up and down. The table holds each text once and
// takes no more past a bound, so it stays small however long the program runs; it is
// never freed, as items may outlive everything else.
QString Lasting(const QString& text)
{
    // Counted in characters, 1048576 of them. The sum is tested before a text goes in, so the
    // table never passes the bound; a text that does not fit is returned as an ordinary counted
    // string.
    constexpr qsizetype kMostChars = 1 << 20;
    if (text.isEmpty())
        return text;
    // One lock and one table serve every generator in the process, so generators on different
    // threads may call this together.
    static std::mutex guard;
    static auto* table = new QSet<QString>;
    static qsizetype chars = 0;
    const std::lock_guard lock(guard);
    auto it = table->constFind(text);
    if (it == table->cend()) {
        if (chars + text.size() > kMostChars)
            return text;
        chars += text.size();
        it = table->insert(QString(text.constData(), text.size()));   // a copy of its own, whatever text refers to
    }
    // The characters lie in the stored string's own heap block. That block stays put when the set
    // grows and moves its entries, so the raw pointer remains good.
    return QString::fromRawData(it->constData(), it->size());
}

// Decides where an element's text and value come from. Other covers elements that draw themselves
// through their class's Emit; Unknown ones are drawn as a grey box.
enum class TElemKind { Label, DBText, Expr, Other, Unknown };

struct TLaidLabel {
    TRpLength X = 0, W = 0, H = 0;
    QString Text;
};

// What is worked out once for an enabled element and used again for each instance of its band.
// Aggregates keeps pointers to the Expr in here, so the vector holding these states must not grow
// or be reordered after Setup.
struct TElemState {
    const TRpElement* El = nullptr;
    const TRpClassInfo* Info = nullptr;
    TElemKind Kind = TElemKind::Other;
    std::optional<TRpExpression> Expr;
    TRpFieldRef Field;
    // A text element's font and line height: the same in every instance of its band.
    const TRpTextElement* Text = nullptr;
    QString Name, Format;   // the element's, lasting
    TRpFont Font;           // its family lasting
    TRpLength LineHeight = 0;
    bool OwnText = false;   // emitted as the engine's text item
    // A label lays out alike in every instance (its caption, font and box do not
    // change): its place, size and wrapped lines once worked out.
    std::optional<TLaidLabel> Label;
};

// Bands point to one another through Children and Scope. Each state is held by a unique_ptr in
// Bands, so its address stays the same while that vector grows.
struct TBandState {
    const TRpBand* Band = nullptr;
    std::vector<TElemState> Elems;
    std::vector<TBandState*> Children;
    TBandState* Scope = nullptr;     // the data band whose rows feed its aggregates
};

// One grouping level of a frame. Value is the key of the group now open; a header with a blank
// expression has no Key and gets the same default value for every row.
struct TGroup {
    TBandState* Header = nullptr;
    std::vector<TBandState*> Footers;
    std::optional<TRpExpression> Key;
    TRpValue Value;
};

// A frame runs Begin once, then Record, Subs and Advance for each row, and ends in Done, where it
// is popped.
enum class TPhase { Begin, Record, Subs, Advance, Done };

// One pass of a data band over its dataset. A sub-detail gets a frame of its own above its
// master's, so the master's row stays current until the sub-detail is through.
struct TFrame {
    TBandState* Band = nullptr;
    IRpDataset* Ds = nullptr;        // none: one pass on the current records
    std::vector<TGroup> Groups;
    std::vector<TBandState*> Subs;
    TPhase Phase = TPhase::Begin;
    // The next entry of Subs to start. It is kept here because the frame is left and entered again
    // between one sub-detail and the next.
    size_t Sub = 0;
    bool Main = false;
    bool List = false;             // a list of the report's own, after the main detail
    std::vector<int> SnapFields;   // the fields of Ds its footers read
};

// A band waiting to be placed, with the record it must be read from. Without a Snap its fields are
// read from the live records, even when SnapDs is set.
struct TPending {
    TBandState* Band = nullptr;          // none: only the accumulation
    TBandState* Accumulate = nullptr;    // a data band whose aggregates take the live row first
    IRpDataset* SnapDs = nullptr;
    std::shared_ptr<TRpRowSnapshot> Snap;
    bool NewPage = false;
};

// An element laid out in its band instance (relative to the band's top left).
// Made for every element of every row: its constructor sets its members only (no
// clearing of the whole), and a value is made only for an element that draws itself.
struct TLaidElem {
    TLaidElem() {}
    TElemState* E = nullptr;
    TRpLength X = 0, Y = 0, W = 0, H = 0;
    std::optional<TRpValue> Value;   // the value behind the text, for an element that draws itself
    QVariant Item;       // … for the engine's text item: its number or date,
    bool Number = false; // and whether it is a number
    QString Text;        // the wrapped lines joined by '\n'
};

enum class TReportPhase { Main, Lists, Summary, Close, Ended };

} // namespace

// Holds the state of a run, and is itself the scope expressions are compiled in and the context
// they are evaluated in, which is why *this goes to Compile, Evaluate and Accumulate.
struct TRpGenerator::TImpl : IRpEvalContext, IRpCompileScope {
    const TRpReport& Report;
    TRpDatasetResolver& Resolver;
    IRpTextMeasurer& Measurer;
    std::function<void(TRpPage&&)>* Sink = nullptr;

    std::vector<std::unique_ptr<TBandState>> Bands;
    std::vector<TBandState*> PageHeaders, ColumnHeaders, PageFooters, Summaries, Lists;
    TBandState* Detail = nullptr;
    IRpDataset* MainDs = nullptr;
    // Each dataset the run has moved, with the bookmark taken before its first move, in the order
    // they were first touched.
    std::vector<std::pair<IRpDataset*, QByteArray>> Moved;
    std::vector<std::pair<TBandState*, TRpExpression*>> Aggregates;   // per scope band
    std::set<TBandState*> PageTotals;   // scopes summed on page bands too
    // The instances printed so far of each kind of band. Counted by kind, not by
    // band: an item's kind and instance then tell its band instance from every
    // other, also from the same instance of a neighbouring group's band.
    std::array<int, size_t(TRpBandKind::PageFooter) + 1> Instances{};

    std::vector<TFrame> Stack;
    std::deque<TPending> Queue;
    TReportPhase Phase = TReportPhase::Main;
    size_t ListIndex = 0;
    bool MainEmpty = false;

    // Page state.
    std::optional<TRpPage> Page;
    int PageNo = 0;
    // Y is where the next band goes. FooterTop is the lower limit of the body; the space below it
    // is reserved for the page footers.
    TRpLength Y = 0, FooterTop = 0, BodyLeft = 0, BodyWidth = 0, TopMargin = 0;
    // True once a body band stands on the page. Page breaks are made only then, so a band taller
    // than a whole page cannot cause one break after another.
    bool PageHasBody = false;
    size_t LastPageItems = 0;   // pages of a report hold about as many items each
    // The slot the next instance of a multi-column detail takes. Zero means that no row is open,
    // or that the last one is full.
    int Column = 0;
    // The top of the open multi-column row and the height of its tallest slot so far.
    TRpLength RowTop = 0, RowHeight = 0;
    // Set while page headers, column headers and page footers are placed. Place then skips its
    // check of the page's end, which would otherwise start a page from inside the starting of a
    // page.
    bool InPageBands = false;
    // Laid-out elements of the bands being placed (a page break places page bands
    // inside a band's placing), kept from band to band so no row allocates its own.
    std::deque<std::vector<TLaidElem>> LaidBuffers;
    size_t LaidInUse = 0;

    // Evaluation state.
    IRpDataset* SnapDs = nullptr;
    std::shared_ptr<TRpRowSnapshot> Snap;

    bool Started = false, Finished = false, Cancelled = false;
    QString Error;
    QStringList Warnings;
    int Pages = 0;
    // Main detail rows finished, and the rows expected. A total of zero or less means it is not
    // known, and Progress then reports 0 until the end.
    qint64 Done = 0, Total = -1;
    std::shared_ptr<TRpImagePool> Images = std::make_shared<TRpImagePool>();

    TImpl(const TRpReport& r, TRpDatasetResolver& res, IRpTextMeasurer& m) : Report(r), Resolver(res), Measurer(m) {}

    // --- names -------------------------------------------------------------------------------

    bool ResolveField(const QString& dataset, const QString& field, TRpFieldRef& out) override
    {
        TRpResolverScope s(Resolver, MainDs);
        return s.ResolveField(dataset, field, out);
    }
    bool ResolveBareName(const QString& name, TRpFieldRef& out) override
    {
        TRpResolverScope s(Resolver, MainDs);
        return s.ResolveBareName(name, out);
    }

    TRpValue FieldValue(const TRpFieldRef& f) override
    {
        // While a snapshot is in force, fields of its dataset come from it and all others from the
        // live records. The snapshot is indexed by the field's own number; a number past its end
        // gives an empty variant.
        if (f.DataSet == SnapDs && Snap)
            return TRpValue::FromVariant(f.Field < int(Snap->Values.size()) ? Snap->Values[size_t(f.Field)] : QVariant());
        CheckAlive(f.DataSet);
        return TRpValue::FromVariant(f.DataSet->Value(f.Field));
    }
    int PageNumber() override { return PageNo; }

    QString FieldText(const TRpFieldRef& f)
    {
        if (f.DataSet == SnapDs && Snap)
            return f.Field < int(Snap->Texts.size()) ? Snap->Texts[size_t(f.Field)] : QString();
        CheckAlive(f.DataSet);
        return f.DataSet->DisplayText(f.Field);
    }

    static void CheckAlive(IRpDataset* ds)
    {
        // Callers may free a dataset between two steps, so this is asked before a live one is read
        // or moved. The error ends the run through the handlers in Step.
        if (!ds->Alive())
            throw ERpError(QStringLiteral("Datová sada %1 byla během sestavy uvolněna.").arg(ds->Name()));
    }

    IRpDataset* Dataset(const QString& name)
    {
        // A band with no dataset name gets null, and its frame then makes a single pass on the
        // current records. A name that cannot be found is an error.
        if (name.isEmpty())
            return nullptr;
        IRpDataset* ds = Resolver.Find(name);
        if (!ds)
            throw ERpError(QStringLiteral("Sestavu nelze připravit: datová sada %1 neexistuje.").arg(name));
        return ds;
    }

    // --- set-up ------------------------------------------------------------------------------

    TBandState* StateOf(const QString& name)
    {
        // Names are compared without regard to case and the first match wins. The result is null
        // when no band has the name, which callers must check.
        for (auto& b : Bands)
            if (b->Band->Name.compare(name, Qt::CaseInsensitive) == 0)
                return b.get();
        return nullptr;
    }

    // The order matters: MainDs is needed to resolve names, every band state must exist before
    // bands are linked by name, and scopes must be known before the aggregates are listed.
    void Setup()
    {
        MainDs = Dataset(Report.DataSet);
        for (const auto& b : Report.Bands) {
            auto s = std::make_unique<TBandState>();
            s->Band = b.get();
            Bands.push_back(std::move(s));
        }
        // Only the first Detail band drives the report; a later one gets no frame as the main
        // detail.
        for (auto& s : Bands)
            if (s->Band->Kind == TRpBandKind::Detail && !Detail)
                Detail = s.get();
        // Kinds, children and scopes.
        for (auto& sp : Bands) {
            TBandState* s = sp.get();
            const TRpBand& b = *s->Band;
            switch (b.Kind) {
            case TRpBandKind::PageHeader: PageHeaders.push_back(s); break;
            case TRpBandKind::ColumnHeader: ColumnHeaders.push_back(s); break;
            case TRpBandKind::PageFooter: PageFooters.push_back(s); break;
            case TRpBandKind::Summary: Summaries.push_back(s); break;
            // A child may name a parent that stands later in the report, which works because all
            // the states exist by now. One that names itself or an unknown band is attached to
            // nothing, so it is not printed.
            case TRpBandKind::Child:
                if (TBandState* p = StateOf(b.Parent); p && p != s)
                    p->Children.push_back(s);
                break;
            case TRpBandKind::SubDetail:
                // A sub-detail without a master becomes a list of its own, run after the main
                // detail. One with a master is found by MakeFrame when its master's frame is
                // built.
                if (b.Master.isEmpty())
                    Lists.push_back(s);
                break;
            default: break;
            }
        }
        for (auto& sp : Bands)
            sp->Scope = ScopeOf(sp.get(), 0);
        // Elements: expressions compiled and fields resolved once.
        for (auto& sp : Bands) {
            for (const auto& e : sp->Band->Elements) {
                if (!e->Enabled)
                    continue;
                TElemState st;
                st.El = e.get();
                st.Info = TRpElementRegistry::Instance().Find(e->ClassId());
                if (dynamic_cast<const TRpUnknownElement*>(e.get()))
                    st.Kind = TElemKind::Unknown;
                else if (auto* x = dynamic_cast<const TRpExpr*>(e.get())) {
                    st.Kind = TElemKind::Expr;
                    try {
                        // Compiled against this object, so a bad expression stops the report
                        // before any page is made, with the element's name in the message.
                        st.Expr = TRpExpression::Compile(x->Expression, *this);
                    } catch (const ERpError& err) {
                        throw ERpError(ExprError(e->Name, err.Message()));
                    }
                } else if (auto* t = dynamic_cast<const TRpDBText*>(e.get())) {
                    st.Kind = TElemKind::DBText;
                    // A text with no dataset of its own reads the report's main one.
                    const QString dsName = t->DataSet.isEmpty() ? Report.DataSet : t->DataSet;
                    if (!ResolveField(dsName, t->DataField, st.Field))
                        throw ERpError(ExprError(e->Name, QStringLiteral("Neznámé pole %1.%2").arg(dsName, t->DataField)));
                } else if (dynamic_cast<const TRpLabel*>(e.get()))
                    st.Kind = TElemKind::Label;
                if (const auto* t = dynamic_cast<const TRpTextElement*>(e.get())) {
                    st.Text = t;
                    st.Name = Lasting(e->Name);
                    st.Format = Lasting(t->Format);
                    st.Font = t->EffectiveFont(Report.Font);
                    st.LineHeight = Measurer.LineHeight(st.Font);
                    st.Font.Family = Lasting(st.Font.Family);
                    st.OwnText = st.Info && RpEmitsText(*st.Info);
                }
                sp->Elems.push_back(std::move(st));
            }
        }
        // A second pass, made once every Elems vector is complete: the list stores addresses of
        // the expressions inside them, and a push_back could still have moved those.
        for (auto& sp : Bands)
            for (auto& st : sp->Elems)
                if (st.Expr && st.Expr->HasAggregates() && sp->Scope) {
                    Aggregates.emplace_back(sp->Scope, &*st.Expr);
                    const TRpBandKind k = sp->Band->Kind;
                    // A child may hang from a page band, so it counts here without a look at its
                    // parent. The cost of counting one too many is a trial layout per row in
                    // Process.
                    if (k == TRpBandKind::PageHeader || k == TRpBandKind::PageFooter || k == TRpBandKind::ColumnHeader
                        || k == TRpBandKind::Child)
                        PageTotals.insert(sp->Scope);
                }
        CheckPage();
    }

    // Finds the data band whose rows a band sums: a child asks its parent, a group footer its
    // header, a group header its DataBand. A child of a group footer thus goes through the footer
    // and the header to the data band. Names that lead nowhere fall back on the main detail, which
    // may be null. The depth limit ends a circle of children naming each other as parents; a null
    // scope leaves the band's aggregates out of the list.
    TBandState* ScopeOf(TBandState* s, int depth)
    {
        if (depth > 64)
            return nullptr;
        const TRpBand& b = *s->Band;
        switch (b.Kind) {
        case TRpBandKind::Detail:
        case TRpBandKind::SubDetail: return s;
        case TRpBandKind::GroupHeader: {
            TBandState* d = b.DataBand.isEmpty() ? Detail : StateOf(b.DataBand);
            return d && (d->Band->Kind == TRpBandKind::Detail || d->Band->Kind == TRpBandKind::SubDetail) ? d : Detail;
        }
        case TRpBandKind::GroupFooter: {
            TBandState* h = StateOf(b.Header);
            return h && h != s && h->Band->Kind == TRpBandKind::GroupHeader ? ScopeOf(h, depth + 1) : Detail;
        }
        case TRpBandKind::Child: {
            TBandState* p = StateOf(b.Parent);
            return p && p != s ? ScopeOf(p, depth + 1) : Detail;
        }
        default: return Detail;
        }
    }

    // The designed height of a band with all that hangs from it. A disabled band takes its
    // children with it, just as PlaceTree does, so the space reserved matches the bands that will
    // be placed.
    static TRpLength WithChildren(const TBandState* s, int depth = 0)
    {
        if (!s->Band->Enabled || depth > 64)
            return 0;
        TRpLength h = s->Band->Height;
        for (const TBandState* c : s->Children)
            h += WithChildren(c, depth + 1);
        return h;
    }

    // Works out the body's limits once for all pages, with negative margins taken as zero. A page
    // 2970 high with a bottom margin of 100 and footers of 200 has FooterTop at 2670; a top margin
    // of 100 and headers of 300 then leave 2270 for the body. These are designed heights; headers
    // that stretch are caught later, in Place.
    void CheckPage()
    {
        const TRpPageSetup& p = Report.Page;
        const auto nonNeg = [](TRpLength v) { return std::max<TRpLength>(0, v); };
        TopMargin = nonNeg(p.TopMargin);
        BodyLeft = nonNeg(p.LeftMargin);
        BodyWidth = p.Width() - BodyLeft - nonNeg(p.RightMargin);
        TRpLength footers = 0, heads = 0;
        for (TBandState* s : PageFooters) footers += WithChildren(s);
        for (TBandState* s : PageHeaders) heads += WithChildren(s);
        for (TBandState* s : ColumnHeaders) heads += WithChildren(s);
        FooterTop = p.Height() - nonNeg(p.BottomMargin) - footers;
        if (FooterTop - TopMargin - heads <= 0 || BodyWidth <= 0)
            throw ERpError(kNoRow);
    }

    // --- frames -------------------------------------------------------------------------------

    TFrame MakeFrame(TBandState* band, IRpDataset* ds, bool main)
    {
        TFrame f;
        f.Band = band;
        f.Ds = ds;
        f.Main = main;
        for (auto& sp : Bands) {
            const TRpBand& b = *sp->Band;
            // Groups are gathered in the order of the bands, so index 0 is the outermost level.
            // The key comparison in AdvanceFrame and the footer order in QueueFooters both rely on
            // this.
            if (b.Kind == TRpBandKind::GroupHeader && ScopeOf(sp.get(), 0) == band) {
                TGroup g;
                g.Header = sp.get();
                if (!b.Expression.trimmed().isEmpty()) {
                    try {
                        g.Key = TRpExpression::Compile(b.Expression, *this);
                    } catch (const ERpError& err) {
                        throw ERpError(ExprError(b.Name, err.Message()));
                    }
                }
                for (auto& fp : Bands)
                    if (fp->Band->Kind == TRpBandKind::GroupFooter
                        && fp->Band->Header.compare(b.Name, Qt::CaseInsensitive) == 0)
                        g.Footers.push_back(fp.get());
                // Group footers print after the dataset has moved on, so the fields they read are
                // listed here and AdvanceFrame saves them before each move.
                for (TBandState* ft : g.Footers)
                    CollectFields(*ft, ds, f.SnapFields, 0);
                f.Groups.push_back(std::move(g));
            }
            // A sub-detail belongs to the frame whose band its Master names. The last test keeps a
            // band that names itself from opening frames without end.
            if (b.Kind == TRpBandKind::SubDetail && !b.Master.isEmpty()
                && b.Master.compare(band->Band->Name, Qt::CaseInsensitive) == 0 && sp.get() != band)
                f.Subs.push_back(sp.get());
        }
        return f;
    }

    // The fields of ds a band (and its children) reads.
    static void CollectFields(const TBandState& b, IRpDataset* ds, std::vector<int>& out, int depth)
    {
        // Children are included because they are placed under the same snapshot as their footer.
        // Each field is listed once, however many elements read it, and without a dataset there is
        // nothing to save.
        if (!ds || depth > 64)
            return;
        const auto add = [&](const TRpFieldRef& r) {
            if (r.DataSet == ds && std::find(out.begin(), out.end(), r.Field) == out.end())
                out.push_back(r.Field);
        };
        for (const TElemState& st : b.Elems) {
            if (st.Expr)
                for (const TRpFieldRef& r : st.Expr->FieldRefs())
                    add(r);
            if (st.Kind == TElemKind::DBText)
                add(st.Field);
        }
        for (const TBandState* c : b.Children)
            CollectFields(*c, ds, out, depth + 1);
    }

    void Remember(IRpDataset* ds)
    {
        if (!ds)
            return;
        // The first bookmark is the one to keep. A sub-detail comes here again for every master
        // row, and a later bookmark would record a place the report itself had moved to.
        for (auto& m : Moved)
            if (m.first == ds)
                return;
        Moved.emplace_back(ds, ds->Bookmark());
        ds->BeginRun();
    }

    void RestoreDatasets()
    {
        // Goes back in reverse order, so datasets first touched by sub-details return before the
        // main one. Freed datasets are skipped, and a failure in one does not keep the others from
        // being restored.
        for (auto it = Moved.rbegin(); it != Moved.rend(); ++it) {
            if (!it->first->Alive())
                continue;
            try {
                it->first->Restore(it->second);
                it->first->EndRun();
            } catch (const std::exception&) {
                // A dataset that cannot go back stays where it is.
            }
        }
        // Emptied so that a second call does nothing: the destructor calls this again after Finish
        // has done it.
        Moved.clear();
    }

    // Read from the live row: Process has dropped its snapshot by the time a frame advances.
    TRpValue KeyOf(TGroup& g) { return g.Key ? g.Key->Evaluate(*this) : TRpValue(); }

    // Queues a band that reads the live records. That is sound because StepOnce places everything
    // queued before it lets a frame move a dataset.
    void QueueBand(TBandState* b, TBandState* accumulate = nullptr, bool newPage = false)
    {
        TPending p;
        p.Band = b;
        p.Accumulate = accumulate;
        p.NewPage = newPage;
        Queue.push_back(std::move(p));
    }

    void QueueFooters(TFrame& f, size_t fromLevel, const std::shared_ptr<TRpRowSnapshot>& snap)
    {
        // Runs from the innermost group out to fromLevel itself. With three groups and fromLevel 1
        // it queues the footers of group 2, then of group 1, and group 0 stays open.
        for (size_t i = f.Groups.size(); i-- > fromLevel;)
            for (TBandState* ft : f.Groups[i].Footers) {
                TPending p;
                p.Band = ft;
                p.SnapDs = f.Ds;
                p.Snap = snap;
                Queue.push_back(std::move(p));
            }
    }

    // Advances the top frame; may queue bands, push or pop frames.
    void AdvanceFrame()
    {
        // A reference into Stack, which a push or pop makes invalid. The branches that push or pop
        // therefore return at once and do not touch f again.
        TFrame& f = Stack.back();
        switch (f.Phase) {
        case TPhase::Begin:
            if (f.Ds) {
                CheckAlive(f.Ds);
                f.Ds->First();
                if (f.Ds->Eof()) {
                    // Remembered for AdvanceReport, which then ends the report without a page
                    // unless it is to print when empty.
                    if (f.Main)
                        MainEmpty = true;
                    // A list of the report's own over no rows still shows its
                    // headers and its totals, when the report prints empty.
                    if (f.List && Report.PrintIfEmpty) {
                        for (TGroup& g : f.Groups)
                            QueueBand(g.Header);
                        QueueFooters(f, 0, nullptr);
                    }
                    f.Phase = TPhase::Done;
                    return;
                }
            }
            // The first row opens every group, outermost first, and its keys become the ones later
            // rows are compared with.
            for (TGroup& g : f.Groups) {
                g.Value = KeyOf(g);
                QueueBand(g.Header);   // never a new page before the first group
            }
            f.Phase = TPhase::Record;
            return;
        case TPhase::Record:
            // The band is both what is printed and what is accumulated. Process adds the row
            // before it places the band, so an aggregate printed in the row already includes it.
            QueueBand(f.Band, f.Band);
            f.Phase = TPhase::Subs;
            f.Sub = 0;
            return;
        case TPhase::Subs:
            // Starts one sub-detail per call and stays in this phase. With two of them the third
            // call finds none left and moves on to Advance.
            if (f.Sub < f.Subs.size()) {
                TBandState* s = f.Subs[f.Sub++];
                IRpDataset* ds = Dataset(s->Band->DataSet);
                Remember(ds);
                TFrame sub = MakeFrame(s, ds, false);
                Stack.push_back(std::move(sub));
                return;
            }
            f.Phase = TPhase::Advance;
            return;
        case TPhase::Advance: {
            if (f.Main)
                ++Done;
            // With no dataset there is no next row, so the single pass closes all its groups.
            if (!f.Ds) {
                QueueFooters(f, 0, nullptr);
                f.Phase = TPhase::Done;
                return;
            }
            CheckAlive(f.Ds);
            // The end of a group shows only after Next, when the row its footers need is no longer
            // current, so that row's fields are saved first. When no footer reads a field of this
            // dataset nothing is saved.
            auto snap = f.SnapFields.empty() ? nullptr : std::make_shared<TRpRowSnapshot>(f.Ds->Snapshot(f.SnapFields));
            f.Ds->Next();
            CheckAlive(f.Ds);
            if (f.Ds->Eof()) {
                QueueFooters(f, 0, snap);
                f.Phase = TPhase::Done;
                return;
            }
            // Finds the outermost group whose key differs; Groups.size() stands for no change. All
            // groups inside it close and open again too, even with equal keys. When two levels go
            // from (A, 1) to (B, 1), changed is 0: the inner and then the outer footer are queued,
            // followed by the outer and the inner header.
            size_t changed = f.Groups.size();
            std::vector<TRpValue> keys;
            for (size_t i = 0; i < f.Groups.size(); ++i) {
                keys.push_back(KeyOf(f.Groups[i]));
                if (changed == f.Groups.size() && !(keys[i] == f.Groups[i].Value))
                    changed = i;
            }
            if (changed < f.Groups.size()) {
                QueueFooters(f, changed, snap);
                for (size_t i = changed; i < f.Groups.size(); ++i) {
                    f.Groups[i].Value = keys[i];
                    // Only the outermost header that changed can ask for a new page, so one change
                    // of row breaks the page at most once.
                    QueueBand(f.Groups[i].Header, nullptr, i == changed && f.Groups[i].Header->Band->NewPage);
                }
            }
            f.Phase = TPhase::Record;
            return;
        }
        case TPhase::Done:
            // Reached only after the footers queued with this phase have been placed, since the
            // queue is emptied first.
            Stack.pop_back();
            return;
        }
    }

    // Moves the report on when no frame is running.
    void AdvanceReport()
    {
        // Called only with the queue and the stack both empty, so the bands of one phase are all
        // placed before the next begins. Lists stays in its phase until every list has had its
        // frame.
        switch (Phase) {
        case TReportPhase::Main:
            if (Detail && !Stack.empty())
                return;
            // An empty main dataset skips the lists, the summaries and the closing of a page.
            // Nothing has been queued by then, so the report has no pages at all.
            if (MainEmpty && !Report.PrintIfEmpty) {
                Phase = TReportPhase::Ended;
                return;
            }
            Phase = TReportPhase::Lists;
            return;
        case TReportPhase::Lists:
            if (ListIndex < Lists.size()) {
                TBandState* s = Lists[ListIndex++];
                IRpDataset* ds = Dataset(s->Band->DataSet);
                Remember(ds);
                TFrame list = MakeFrame(s, ds, false);
                list.List = true;
                Stack.push_back(std::move(list));
                return;
            }
            Phase = TReportPhase::Summary;
            return;
        case TReportPhase::Summary:
            // The phase changes now, but Close runs only after the queued summaries are placed, so
            // they still stand on the last page or start new ones.
            for (TBandState* s : Summaries)
                QueueBand(s);
            Phase = TReportPhase::Close;
            return;
        case TReportPhase::Close:
            if (!Page)
                StartPage();   // a report of page bands only still has its page
            EndPage();
            Phase = TReportPhase::Ended;
            return;
        case TReportPhase::Ended:
            return;
        }
    }

    // --- layout ------------------------------------------------------------------------------

    TRpValue ElementValue(TElemState& st, QString& text)
    {
        // Gives the value and sets the text shown for it. A field's text is made with the
        // element's mask only when there is one and the value is a number; otherwise the dataset's
        // own display text is used. For other kinds of element the text is left as it was.
        switch (st.Kind) {
        case TElemKind::Label: {
            text = static_cast<const TRpLabel*>(st.El)->Caption;
            return TRpValue::Text(text);
        }
        case TElemKind::DBText: {
            const auto* t = static_cast<const TRpDBText*>(st.El);
            const TRpFieldRef& f = st.Field;
            if (f.DataSet == SnapDs && Snap) {
                const TRpValue v = FieldValue(f);
                text = !t->Format.isEmpty() && v.IsNumber() ? v.Formatted(t->Format) : FieldText(f);
                return v;
            }
            // The record's value read once, for the value and for its text.
            CheckAlive(f.DataSet);
            const QVariant raw = f.DataSet->Value(f.Field);
            TRpValue v = TRpValue::FromVariant(raw);
            text = !t->Format.isEmpty() && v.IsNumber() ? v.Formatted(t->Format) : f.DataSet->DisplayTextOf(f.Field, raw);
            return v;
        }
        case TElemKind::Expr: {
            const TRpValue v = st.Expr->Evaluate(*this);
            text = v.Formatted(static_cast<const TRpExpr*>(st.El)->Format);
            return v;
        }
        default:
            return TRpValue();
        }
    }

    // The element's text and the value behind it: the value itself for an element that
    // draws itself, the item's number or date for the engine's text item (a live
    // record's field read once and never made a value unless a mask formats it).
    void LaidValue(TElemState& st, QString& text, TLaidElem& l)
    {
        // The short way for a live field drawn as the engine's text item. Snapshots are excluded,
        // as their fields must come through FieldValue and FieldText.
        if (st.OwnText && st.Kind == TElemKind::DBText && !(st.Field.DataSet == SnapDs && Snap)) {
            const auto* t = static_cast<const TRpDBText*>(st.El);
            const TRpFieldRef& f = st.Field;
            CheckAlive(f.DataSet);
            const QVariant raw = f.DataSet->Value(f.Field);
            // Also sets l.Number, which the next statement uses to choose between the mask and the
            // display text, so the two cannot change places.
            l.Item = TRpValue::ItemVariant(raw, l.Number);
            text = !t->Format.isEmpty() && l.Number ? TRpValue::FromVariant(raw).Formatted(t->Format)
                                                    : f.DataSet->DisplayTextOf(f.Field, raw);
            return;
        }
        TRpValue v = ElementValue(st, text);
        if (st.OwnText) {
            l.Number = v.IsNumber();
            l.Item = v.ToVariant();
        } else {
            l.Value = std::move(v);
        }
    }

    // Works out every element's box and text and returns the band's height for this instance. It
    // appends to out, so a buffer used for an earlier layout must be cleared first.
    TRpLength Layout(TBandState& b, std::vector<TLaidElem>& out)
    {
        TRpLength designed = 0, stretched = 0;
        out.reserve(out.size() + b.Elems.size());
        for (TElemState& st : b.Elems) {
            TLaidElem& l = out.emplace_back();
            l.E = &st;
            l.X = st.El->Left;
            l.Y = st.El->Top;
            l.W = st.El->Width;
            l.H = st.El->Height;
            // Only the parts that sizing and wrapping can change were kept; Y still comes from the
            // design.
            if (st.Label) {
                l.X = st.Label->X;
                l.W = st.Label->W;
                l.H = st.Label->H;
                l.Text = st.Label->Text;
                if (!st.OwnText)   // a caption is a text: an item keeps no value for it
                    l.Value = TRpValue::Text(static_cast<const TRpLabel*>(st.El)->Caption);
            } else if (const TRpTextElement* t = st.Text) {
                QString text;
                LaidValue(st, text, l);
                // The box takes the width of its widest line and keeps its aligned edge or centre.
                // With Left 100, Width 80 and a text 50 wide, X becomes 130 when aligned right and
                // 115 when centred. This comes before the wrapping, which uses the new width.
                if (t->AutoSize) {
                    TRpLength w = 0;
                    if (text.contains(QLatin1Char('\n'))) {
                        for (const QString& line : text.split(QLatin1Char('\n')))
                            w = std::max(w, Measurer.TextWidth(line, st.Font));
                    } else {
                        w = Measurer.TextWidth(text, st.Font);
                    }
                    if (t->Alignment == TRpAlignment::Right)
                        l.X = st.El->Left + st.El->Width - w;
                    else if (t->Alignment == TRpAlignment::Center)
                        l.X = st.El->Left + (st.El->Width - w) / 2;
                    l.W = w;
                }
                TRpWrapped wrapped = RpWrapJoined(std::move(text), l.W, t->WordWrap, st.Font, Measurer);
                l.Text = std::move(wrapped.Text);
                // Stretching only adds height: three lines of 15 make a box designed 20 high 45,
                // while one line leaves it at 20.
                if (t->AutoStretch)
                    l.H = std::max(l.H, TRpLength(wrapped.Lines) * st.LineHeight);
                // Kept only after the sizing, wrapping and stretching, so that later instances can
                // skip all three.
                if (st.Kind == TElemKind::Label)
                    st.Label = TLaidLabel{l.X, l.W, l.H, l.Text};
            }
            designed = std::max(designed, st.El->Top + st.El->Height);
            stretched = std::max(stretched, l.Y + l.H);
        }
        // The band grows by as much as its lowest edge has moved down, and never shrinks. In a
        // band 50 high, an element at Top 5 with height 20 ends at 25; stretched to 45 it ends at
        // 50, and the band becomes 75 high. The free space designed under the elements is kept.
        return b.Band->Height + std::max<TRpLength>(0, stretched - designed);
    }

    // Given to elements that draw themselves and hold expressions of their own. The text is
    // compiled on each call, and a failure becomes an error value in the element rather than the
    // end of the report.
    std::function<TRpValue(const QString&)> Evaluator()
    {
        return [this](const QString& text) {
            try {
                return TRpExpression::Compile(text, *this).Evaluate(*this);
            } catch (const ERpError& e) {
                return TRpValue::Error(e.Message());
            }
        };
    }

    // Turns boxes relative to the band into page items at x0, y0. Texts and values are moved out
    // of laid, so drawing the band again needs a new Layout. The clip is a position on the page,
    // not a height; a negative one means no limit.
    void Emit(TBandState& b, std::vector<TLaidElem>& laid, TRpLength x0, TRpLength y0, TRpLength clip)
    {
        TRpPage& page = *Page;
        // Where this band's items begin. Clipping leaves alone everything on the page before this
        // index.
        const size_t first = page.Items.size();
        // One context for the band's elements: each sets its box and parts in turn.
        TRpEmitContext ctx;
        ctx.Band = b.Band->Kind;
        ctx.Instance = ++Instances[size_t(b.Band->Kind)];
        ctx.Images = Images.get();
        for (TLaidElem& l : laid) {
            ctx.X = x0 + l.X;
            ctx.Y = y0 + l.Y;
            ctx.Width = l.W;
            ctx.Height = l.H;
            // The laid element is emitted once: its parts move on.
            ctx.Font = l.E->Font;
            if (!l.E->OwnText)   // the engine's text item takes its value from the laid element
                ctx.Value = l.Value ? std::move(*l.Value) : TRpValue();
            ctx.Text = std::move(l.Text);
            ctx.LineHeight = l.E->LineHeight;
            // An element of an unknown class still shows its place, as a filled grey box of its
            // size.
            if (l.E->Kind == TElemKind::Unknown) {
                TRpItem i = ctx.MakeItem(TRpItemKind::Rect, *l.E->El);
                i.Filled = true;
                i.BrushColor = kRpGrey;
                i.PenWidth = 0;
                page.Items.push_back(std::move(i));
                continue;
            }
            // A class missing from the registry draws nothing, though Layout has already counted
            // its box in the band's height.
            if (!l.E->Info)
                continue;
            if (l.E->OwnText) {
                // The loop goes on using ctx after this move. Box, font, text and line height are
                // set again for each element, but Band, Instance and Images are set once before
                // the loop and must still hold after the call.
                RpEmitTextItem(l.E->Name, l.E->Format, l.E->Text->Alignment, std::move(ctx), std::move(l.Item), l.Number,
                               page);
                continue;
            }
            // Set for every element that gets here, so that a text element does not inherit the
            // evaluator of the one before it.
            ctx.Evaluate = l.E->Kind == TElemKind::Other ? Evaluator() : nullptr;
            l.E->Info->Emit(*l.E->El, ctx, page);
        }
        // Clip what passes the limit (a band taller than the body).
        if (clip >= 0) {
            // Items that begin at or below the limit are dropped and those that cross it are
            // shortened. With the limit at 2670, an item at 2650 with height 40 keeps 20.
            auto& items = page.Items;
            std::vector<TRpItem> kept(items.begin(), items.begin() + qsizetype(first));
            for (size_t i = first; i < items.size(); ++i) {
                TRpItem it = items[i];
                if (it.Y >= clip)
                    continue;
                if (it.Y + it.H > clip)
                    it.H = clip - it.Y;
                kept.push_back(std::move(it));
            }
            items.swap(kept);
        }
        // Done on drawing and not in Layout, because a band may be laid out two or three times
        // before it is drawn, and its totals must last until then.
        for (TElemState& st : b.Elems)
            if (st.Expr && static_cast<const TRpExpr*>(st.El)->ResetAfterPrint)
                st.Expr->ResetAggregates();
    }

    // --- pages -------------------------------------------------------------------------------

    void StartPage()
    {
        Page.emplace();
        Page->Items.reserve(LastPageItems);
        // Counted before the headers are placed, so a page number printed in them is already the
        // new one.
        Page->Number = ++PageNo;
        Page->Width = Report.Page.Width();
        Page->Height = Report.Page.Height();
        Y = TopMargin;
        PageHasBody = false;
        Column = 0;
        // A page may start while a group footer is being placed from a snapshot. Page bands read
        // the live records, so the snapshot is set aside here and put back for the footer, which
        // is laid out again afterwards.
        const auto snapDs = SnapDs;
        const auto snap = Snap;
        SnapDs = nullptr;
        Snap.reset();
        InPageBands = true;
        for (TBandState* s : PageHeaders)
            PlaceTree(*s);
        for (TBandState* s : ColumnHeaders)
            PlaceTree(*s);
        InPageBands = false;
        SnapDs = snapDs;
        Snap = snap;
    }

    void EndPage()
    {
        if (!Page)
            return;
        const auto snapDs = SnapDs;
        const auto snap = Snap;
        SnapDs = nullptr;
        Snap.reset();
        InPageBands = true;
        // Footers start at the top of their reserved space wherever the body ended, so they stand
        // at the same height on every page.
        Y = FooterTop;
        for (TBandState* s : PageFooters)
            PlaceTree(*s);
        InPageBands = false;
        SnapDs = snapDs;
        Snap = snap;
        ++Pages;
        // The page is taken out of the state before it is handed over, and the receiver becomes
        // its owner. It counts as finished even when nobody takes it.
        TRpPage done = std::move(*Page);
        Page.reset();
        LastPageItems = done.Items.size();
        if (Sink && *Sink)
            (*Sink)(std::move(done));
    }

    void PlaceTree(TBandState& b, int depth = 0)
    {
        if (!b.Band->Enabled || depth > 64)
            return;
        // Children follow directly below their parent and are placed one by one, so each body
        // child may itself go over to a new page. The depth limit ends a circle of children.
        Place(b);
        for (TBandState* c : b.Children)
            PlaceTree(*c, depth + 1);
    }

    // A laid-out buffer for one band's placing, emptied and handed back at its end.
    class TLaid {
    public:
        explicit TLaid(TImpl& g) : g_(g)
        {
            // Buffers are taken and returned like a stack: a page break inside Place puts the page
            // bands in the next ones while the outer band keeps its own. Adding to the end of a
            // deque does not move its elements, so pointers held by outer placings stay good.
            if (g.LaidInUse == g.LaidBuffers.size())
                g.LaidBuffers.emplace_back();
            v_ = &g.LaidBuffers[g.LaidInUse++];
        }
        ~TLaid()
        {
            // Clearing keeps the vector's capacity, which is what saves the next band its
            // allocation.
            v_->clear();
            --g_.LaidInUse;
        }
        TLaid(const TLaid&) = delete;
        TLaid& operator=(const TLaid&) = delete;
        std::vector<TLaidElem>& operator*() { return *v_; }
    private:
        TImpl& g_;
        std::vector<TLaidElem>* v_;
    };

    void Place(TBandState& b)
    {
        if (!Page)
            StartPage();
        TLaid buffer(*this);
        std::vector<TLaidElem>& laid = *buffer;
        TRpLength h = Layout(b, laid);
        // Page bands are placed without a limit: their space was reserved by CheckPage, and a
        // break here would lead back into StartPage or EndPage.
        if (InPageBands) {
            Emit(b, laid, BodyLeft, Y, -1);
            Y += h;
            return;
        }
        const TRpBand& band = *b.Band;
        // Only a Detail band is set in columns; a count below one is taken as one.
        const int columns = band.Kind == TRpBandKind::Detail ? std::max(1, band.Columns) : 1;
        if (columns > 1 && Column > 0) {
            // The next slot of the row already begun.
            const TRpLength colWidth = (BodyWidth - (columns - 1) * band.ColumnGap) / columns;
            // With a body 1900 wide, three columns and a gap of 50, a slot is (1900 - 100) / 3 =
            // 600 wide, so the slots begin 0, 650 and 1300 from the body's left edge.
            Emit(b, laid, BodyLeft + Column * (colWidth + band.ColumnGap), RowTop, -1);
            RowHeight = std::max(RowHeight, h);
            // The tallest slot so far decides where the next row or band begins, so Y is right
            // even if the row is never filled.
            Y = RowTop + RowHeight;
            Column = (Column + 1) % columns;
            return;
        }
        // Another band, or a new row, closes a row that was not full. Y already lies below its
        // tallest slot.
        Column = 0;
        if (Y + h > FooterTop && PageHasBody) {
            EndPage();
            StartPage();
            // Layout adds to the buffer, so the elements laid out for the old page have to go
            // first.
            laid.clear();
            h = Layout(b, laid);   // evaluated again for the new page (PAGENUMBER)
        }
        // Headers that stretched may have used up the whole body. A new page would end the same
        // way, so the report stops here.
        if (FooterTop - Y <= 0)
            throw ERpError(kNoRow);
        TRpLength clip = -1;
        // The page is as empty as it can be, or a break has just been made, so a band that still
        // does not fit is cut at the footers.
        if (Y + h > FooterTop) {
            clip = FooterTop;
            Warnings << QStringLiteral("Pás %1 je vyšší než stránka a byl oříznut.").arg(band.Name);
        }
        RowTop = Y;
        RowHeight = h;
        Emit(b, laid, BodyLeft, Y, clip);
        // After a cut the body is full, so the next body band finds no room and moves to a new
        // page.
        Y = clip >= 0 ? FooterTop : Y + h;
        PageHasBody = true;
        if (columns > 1)
            Column = 1 % columns;
    }

    void Process(TPending& p)
    {
        // In force for the band and its children alike, and also while the page is broken for
        // them, when StartPage and EndPage set it aside.
        SnapDs = p.SnapDs;
        Snap = p.Snap;
        // Nothing is broken when the page holds no body yet, so a group asking for a new page
        // leaves no empty one behind.
        if (p.NewPage && Page && PageHasBody) {
            EndPage();
            StartPage();
        }
        const bool shown = p.Band && p.Band->Band->Enabled;
        if (p.Accumulate) {
            // A row that will move to the next page counts there, so page totals
            // are right: break the page first.
            if (shown && Page && PageHasBody && Column == 0 && PageTotals.count(p.Accumulate)) {
                // A trial layout, used only for its height. With Y at 2600, a row of 100 and
                // FooterTop at 2670 the row will not fit, so the old page's footer is printed
                // before the row is added. A row going into an open multi-column row stays on this
                // page and skips the trial.
                TLaid laid(*this);
                if (Y + Layout(*p.Band, *laid) > FooterTop) {
                    EndPage();
                    StartPage();
                }
            }
            // Done even when the band is disabled, so rows that are not shown still count in the
            // totals.
            for (auto& [scope, expr] : Aggregates)
                if (scope == p.Accumulate)
                    expr->Accumulate(*this);
        }
        if (shown)
            PlaceTree(*p.Band);
        // Dropped before any frame advances, as group keys must be read from the live row.
        SnapDs = nullptr;
        Snap.reset();
    }

    // Works until one enabled band has been placed, passing over disabled ones, so each step is a
    // small piece of work. Queued bands go first, then the frame on top of the stack, and the
    // report's phase moves only when both are empty.
    bool StepOnce()
    {
        for (;;) {
            if (Cancelled || Finished)
                return false;
            if (!Queue.empty()) {
                TPending p = std::move(Queue.front());
                Queue.pop_front();
                const bool counts = p.Band && p.Band->Band->Enabled;
                Process(p);
                if (counts)
                    return true;
                continue;
            }
            if (!Stack.empty()) {
                AdvanceFrame();
                continue;
            }
            if (Phase == TReportPhase::Ended) {
                Finish();
                return false;
            }
            AdvanceReport();
        }
    }

    void Finish()
    {
        // May be called from several places in a run; only the first call has an effect.
        if (Finished)
            return;
        Finished = true;
        RestoreDatasets();
    }
};

TRpGenerator::TRpGenerator(const TRpReport& report, TRpDatasetResolver& resolver, IRpTextMeasurer& measurer)
    : d(std::make_unique<TImpl>(report, resolver, measurer))
{
    // A pointer to the member, not a copy of it, so a function assigned to OnPage after
    // construction is the one called.
    d->Sink = &OnPage;
}

TRpGenerator::~TRpGenerator()
{
    // Covers a generator dropped in the middle of a run. After Finish there is nothing left to
    // restore.
    d->RestoreDatasets();
}

// Only the first call does anything. After a failed set-up the error is both kept and thrown, and
// the run counts as finished, so a later Step returns false.
void TRpGenerator::Start()
{
    if (d->Started)
        return;
    d->Started = true;
    try {
        d->Setup();
        if (d->MainDs) {
            // The bookmark is taken before the main frame can move the dataset to its first row.
            d->Remember(d->MainDs);
            d->Total = d->MainDs->RecordCount();
        }
        // A report without a Detail band starts with an empty stack and goes straight on to its
        // lists and summaries.
        if (d->Detail)
            d->Stack.push_back(d->MakeFrame(d->Detail, d->MainDs, true));
    } catch (const ERpError& e) {
        d->Error = e.Message();
        d->Finish();
        throw;
    }
}

bool TRpGenerator::Step()
{
    // Outside the try block, so an error in the set-up is thrown to the caller. An error while
    // pages are made is kept instead, and Step returns false.
    if (!d->Started)
        Start();
    try {
        if (d->Cancelled) {
            if (!d->Finished) {
                d->EndPage();   // the page begun stays, with its footer
                d->Finish();
            }
            return false;
        }
        return d->StepOnce();
    } catch (const ERpError& e) {
        d->Error = e.Message();
    } catch (const std::exception& e) {
        d->Error = QString::fromLocal8Bit(e.what());
    }
    // The page being built when the error came is dropped. Pages already handed over stay with
    // their receiver.
    d->Page.reset();
    d->Finish();
    return false;
}

void TRpGenerator::Run()
{
    Start();
    // Step returns false for an error as well as at the end, so the stored error is looked at
    // afterwards and thrown. A cancelled run ends without one.
    while (Step()) {
    }
    if (!d->Error.isEmpty())
        throw ERpError(d->Error);
}

// Only sets a flag, which is read at the next Step and between bands within one. It is a plain
// bool, so call this on the thread that runs Step, for instance from OnPage.
void TRpGenerator::Cancel() { d->Cancelled = true; }
bool TRpGenerator::Finished() const { return d->Finished; }
bool TRpGenerator::Cancelled() const { return d->Cancelled; }
const QString& TRpGenerator::Error() const { return d->Error; }
const QStringList& TRpGenerator::Warnings() const { return d->Warnings; }
// Counts finished pages only; a page still being filled is not included.
int TRpGenerator::PageCount() const { return d->Pages; }
// Ownership is shared, so the pool can outlive the generator together with the pages made by it.
std::shared_ptr<TRpImagePool> TRpGenerator::Images() const { return d->Images; }

int TRpGenerator::Progress() const
{
    // Held at 99 until the run is finished, as lists and summaries may follow the last main row.
    // With 200 rows expected, 50 done give 25 and all 200 still give 99.
    if (d->Finished)
        return 100;
    if (d->Total <= 0)
        return 0;
    return int(std::min<qint64>(99, d->Done * 100 / d->Total));
}

std::vector<TRpPage> RpGenerate(const TRpReport& report, TRpDatasetResolver& resolver, IRpTextMeasurer& measurer,
                                QStringList* warnings)
{
    std::vector<TRpPage> pages;
    TRpGenerator g(report, resolver, measurer);
    // Set before Run, since pages are handed over while it works. If Run throws, the pages
    // gathered so far are lost and the caller's warnings stay unchanged.
    g.OnPage = [&](TRpPage&& p) { pages.push_back(std::move(p)); };
    g.Run();
    if (warnings)
        *warnings = g.Warnings();
    return pages;
}

} // namespace orbela::report
