#include "shell/ui/TfmGrMapa.h"
#include "data/global/Modules.h"
#include "data/paths/Paths.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ini/IniFile.h"
#include "shell/forms/Openers.h"
#include "shell/map/MapPages.h"
#include "shell/startup/ProgramData.h"
#include "shell/ui/TfmMain.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orbela::shell {

QPointer<TfmGrMapa> fmGrMapa;

namespace {

QString Key(const QString& pageId, const QString& function)
{
    return pageId + QLatin1Char('/') + function;
}

// A command of the main window; nothing without one.
TMapCommand MainCommand(void (TfmMain::*command)())
{
    return [command] {
        if (fmMain)
            (fmMain.data()->*command)();
    };
}

TMapCommand Opener(bool (*opener)())
{
    return [opener] { opener(); };
}

// The files that could not be read during one page change, reported in one
// box when it ends rather than one box per picture.
QStringList* g_unreadable = nullptr;

void ReportUnreadable(const QStringList& files)
{
    QStringList lines;
    for (const QString& file : files)
        lines << QStringLiteral("Soubor %1 nelze otevřít.").arg(QDir::toNativeSeparators(file));
    sys::ErrorBox(QString(), lines.join(QLatin1Char('\n')));
}

class TUnreadableBatch {
public:
    TUnreadableBatch()
    {
        if (!g_unreadable)
            g_unreadable = &files_;
    }
    ~TUnreadableBatch()
    {
        if (g_unreadable != &files_)
            return;
        g_unreadable = nullptr;
        if (!files_.isEmpty())
            ReportUnreadable(files_);
    }
    TUnreadableBatch(const TUnreadableBatch&) = delete;
    TUnreadableBatch& operator=(const TUnreadableBatch&) = delete;

private:
    QStringList files_;
};

} // namespace

// --- the commands ---------------------------------------------------------------------------------

TMapCommands::TMapCommands()
{
    Set(QStringLiteral("IdNakup"), QStringLiteral("Dodavatele"), [] {
        ui::MessageService().MessageBox(QStringLiteral("Dodavatele"), sys::ApplicationTitle(), ui::MB_OK);
    });
    const QString ekonomika = QStringLiteral("IdEkonomika");
    Set(ekonomika, QStringLiteral("PrijmyAVydajeVHotovosti"), Opener(OpenLPokladna));
    Set(ekonomika, QStringLiteral("PlanovanePrijmyAVydaje"), Opener(OpenLPZ));
    Set(ekonomika, QStringLiteral("PrikazKUhrade"), Opener(OpenLPrevPrik));
    Set(ekonomika, QStringLiteral("BankovniUctyAUspory"), Opener(OpenLBanka));
    Set(ekonomika, QStringLiteral("UcetniDenik"), Opener(OpenCDenik));
    Set(ekonomika, QStringLiteral("PrehledPrijmuAVydaju"), Opener(OpenLDruhy));
    Set(ekonomika, QStringLiteral("Spotreby"), Opener(OpenKSpotreby));
    const QString kancelar = QStringLiteral("IdKancelar");
    Set(kancelar, QStringLiteral("Adresar"), Opener(OpenLAdresy));
    Set(kancelar, QStringLiteral("Kalendar"), Opener(OpenGKalendar));
    Set(kancelar, QStringLiteral("Kalkulacka"), MainCommand(&TfmMain::ShowCalculator));
    Set(kancelar, QStringLiteral("KnihaJizd"), Opener(OpenKJizdy));
    const QString sprava = QStringLiteral("IdSprava");
    Set(sprava, QStringLiteral("Napoveda"), MainCommand(&TfmMain::ShowHelp));
    // "ZavedeniNoveDomacnosti": the new-firm wizard enters it with the firm administration.
    Set(sprava, QStringLiteral("ZalohovaniDat"), MainCommand(&TfmMain::ShowBackup));
    Set(sprava, QStringLiteral("NastaveniProgramu"), MainCommand(&TfmMain::ShowProgramSettings));
    Set(sprava, QStringLiteral("NastaveniDomacnosti"), Opener(OpenFirmaNastaveni));
    Set(sprava, QStringLiteral("VyberDomacnosti"), MainCommand(&TfmMain::ShowFirmManager));
}

void TMapCommands::Set(const QString& pageId, const QString& function, TMapCommand command)
{
    commands_.insert(Key(pageId, function), std::move(command));
}

TMapCommand TMapCommands::Get(const QString& pageId, const QString& function) const
{
    return commands_.value(Key(pageId, function));
}

TMapCommands& MapCommands()
{
    static TMapCommands commands;
    return commands;
}

// --- the hot area and the frame -----------------------------------------------------------------------

TMapHotArea::TMapHotArea(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
}

void TMapHotArea::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (event->modifiers() == Qt::NoModifier
        && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (Tag == 1 && OnClick)
            OnClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

TMapSelectionRect::TMapSelectionRect(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pbimSelectionRect"));
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void TMapSelectionRect::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (Tag == 1) {
        p.setPen(QColor(0x80, 0, 0)); // maroon
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // The keyboard's place: a dotted line inside the function that has the focus.
    if (parentWidget()) {
        for (QObject* child : parentWidget()->children()) {
            auto* area = qobject_cast<TMapHotArea*>(child);
            if (area && area->hasFocus() && area->geometry() == geometry()) {
                p.setPen(QPen(Qt::black, 1, Qt::DotLine));
                p.drawRect(rect().adjusted(2, 2, -3, -3));
            }
        }
    }
}

void TMapSelectionRect::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
}

// --- the window ---------------------------------------------------------------------------------------

TfmGrMapa::TfmGrMapa(QWidget* parent) : QWidget(parent), TfmAbsMdi(this)
{
    setObjectName(QStringLiteral("fmGrMapa"));
    setWindowTitle(QStringLiteral("Mapa programu"));
    SetBaseCaption(QStringLiteral("Mapa programu"));
    fmGrMapa = this;

    auto* body = new QHBoxLayout(this);
    body->setContentsMargins(6, 6, 6, 6);
    auto* treeColumn = new QVBoxLayout;
    laObsah = new QLabel(QStringLiteral("O&bsah"), this);
    laObsah->setObjectName(QStringLiteral("laObsah"));
    twNavig = new QTreeWidget(this);
    twNavig->setObjectName(QStringLiteral("twNavig"));
    twNavig->setHeaderHidden(true);
    twNavig->setRootIsDecorated(false);
    twNavig->setIndentation(15);
    twNavig->setEditTriggers(QAbstractItemView::NoEditTriggers);
    twNavig->setSelectionMode(QAbstractItemView::SingleSelection);
    twNavig->setToolTip(QStringLiteral("Seznam listů mapy programu"));
    twNavig->setFixedWidth(140);
    laObsah->setBuddy(twNavig);
    treeColumn->addWidget(laObsah);
    treeColumn->addWidget(twNavig, 1);
    body->addLayout(treeColumn);

    auto* pageColumn = new QVBoxLayout;
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->setFixedSize(MapPageSize());
    pageColumn->addWidget(Notebook1);
    laPopis = new QLabel(this);
    laPopis->setObjectName(QStringLiteral("laPopis"));
    laPopis->setWordWrap(true);
    laPopis->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    laPopis->setFrameShape(QFrame::StyledPanel);
    // Room for the longest hint: four lines.
    laPopis->setFixedSize(MapPageSize().width(), laPopis->fontMetrics().lineSpacing() * 4 + 8);
    pageColumn->addWidget(laPopis);
    pageColumn->addStretch();
    body->addLayout(pageColumn);

    pbimSelectionRect = new TMapSelectionRect(Notebook1);
    pbimSelectionRect->OnClick = [this] { pbimSelectionRectClick(); };

    for (const TMapPage& page : MapPages())
        BuildPage(page);

    connect(twNavig, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selected = twNavig->selectedItems();
        if (!selected.isEmpty())
            twNavigChange(selected.first());
    });
    resize(sizeHint());
}

TfmGrMapa::~TfmGrMapa() = default;

void TfmGrMapa::BuildPage(const TMapPage& page)
{
    auto* sheet = new QWidget(Notebook1);
    sheet->setObjectName(page.Id);
    sheet->setFixedSize(MapPageSize());
    const auto remember = [this](QWidget* w, const QString& name) {
        w->setObjectName(name);
        named_.insert(name, w);
    };

    auto* background = new QLabel(sheet);
    remember(background, page.BackgroundName());
    background->setGeometry(QRect(QPoint(0, 0), MapPageSize()));
    background->setToolTip(page.Hint);
    background->setMouseTracking(true);
    background->installEventFilter(this);

    for (const TMapFunction& f : page.Functions) {
        auto* grey = new QLabel(sheet);
        remember(grey, page.GreyName(f));
        grey->setGeometry(MapTileRect(f));
        grey->setAttribute(Qt::WA_TransparentForMouseEvents);
        grey->hide();

        auto* label = new QLabel(MapCaptionText(f.Caption), sheet);
        remember(label, page.LabelName(f));
        label->setGeometry(MapCaptionRect(f));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

        auto* area = new TMapHotArea(sheet);
        remember(area, page.HotAreaName(f));
        area->setGeometry(MapTileRect(f));
        area->setToolTip(f.Hint);
        area->setAccessibleName(MapCaptionText(f.Caption).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        area->OnClick = [id = page.Id, name = f.Name] {
            if (const TMapCommand command = MapCommands().Get(id, name))
                command();
        };
        area->installEventFilter(this);
    }
    Notebook1->addWidget(sheet);
    pages_.insert(page.Id, sheet);
}

QWidget* TfmGrMapa::PageWidget(const QString& name) const
{
    return named_.value(name);
}

QLabel* TfmGrMapa::Background(const QString& id) const
{
    const TMapPage* page = MapPage(id);
    return page ? qobject_cast<QLabel*>(named_.value(page->BackgroundName())) : nullptr;
}

void TfmGrMapa::LoadPicture(QLabel* picture)
{
    if (!picture || !picture->pixmap().isNull())
        return;
    const QString file = QDir(data::MapDir()).filePath(picture->objectName() + QStringLiteral(".bmp"));
    QPixmap pixmap;
    if (!pixmap.load(file, "BMP")) {
        if (g_unreadable)
            *g_unreadable << file;
        else
            ReportUnreadable({file});
        return;
    }
    picture->setPixmap(pixmap);
}

void TfmGrMapa::FreePicture(QLabel* picture)
{
    if (picture)
        picture->clear();
}

void TfmGrMapa::FreeOtherPages(QLabel* background)
{
    for (const TMapPage& page : MapPages()) {
        QLabel* own = Background(page.Id);
        if (own == background)
            continue;
        FreePicture(own);
        for (const TMapFunction& f : page.Functions)
            FreePicture(qobject_cast<QLabel*>(named_.value(page.GreyName(f))));
    }
}

void TfmGrMapa::SetItemEnabled(QLabel* grey, TMapHotArea* hotArea, bool active, QLabel* label)
{
    if (active) {
        FreePicture(grey);
        hotArea->Tag = 1;
    } else {
        LoadPicture(grey);
        hotArea->Tag = 0;
    }
    label->setEnabled(active);
    grey->setVisible(!active);
}

void TfmGrMapa::UpdatePage(const QString& id)
{
    const TMapPage* page = MapPage(id);
    if (!page)
        return;
    TUnreadableBatch batch;
    // The frame may stand over a function whose state changes now.
    pbimSelectionRect->hide();
    if (id == QLatin1String("IdSprava")) {
        const TMapSubjectCaptions captions = MapSubjectCaptions();
        const auto caption = [&](const char* function, const QString& text) {
            const QString name = QStringLiteral("la") + page->Name() + QLatin1String(function);
            if (auto* label = qobject_cast<QLabel*>(named_.value(name)))
                label->setText(text);
        };
        caption("ZavedeniNoveDomacnosti", captions.ZavedeniNoveDomacnosti);
        caption("NastaveniDomacnosti", captions.NastaveniDomacnosti);
        caption("VyberDomacnosti", captions.VyberDomacnosti);
    }
    const QString typ = data::CurrentTypOrganizace();
    const bool firmOpen = IsFirmaOpen();
    for (const TMapFunction& f : page->Functions)
        SetItemEnabled(qobject_cast<QLabel*>(named_.value(page->GreyName(f))),
                       qobject_cast<TMapHotArea*>(named_.value(page->HotAreaName(f))),
                       MapConditionHolds(f.Active, typ, firmOpen),
                       qobject_cast<QLabel*>(named_.value(page->LabelName(f))));
}

QString TfmGrMapa::GetPageId() const
{
    const QList<QTreeWidgetItem*> selected = twNavig->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(0, Qt::UserRole).toString();
}

bool TfmGrMapa::SelectPage(const QString& id)
{
    bool found = false;
    for (int i = 0; i < twNavig->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = twNavig->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toString() == id) {
            twNavig->setCurrentItem(item);
            found = true;
        }
    }
    return found;
}

void TfmGrMapa::ZobrazHint(QWidget* picture)
{
    if (!picture || picture == hinted_)
        return;
    if (!picture->toolTip().isEmpty())
        laPopis->setText(picture->toolTip());
    hinted_ = picture;
}

void TfmGrMapa::ZobrazSelectionRect(TMapHotArea* hotArea)
{
    pbimSelectionRect->hide();
    pbimSelectionRect->Tag = hotArea->Tag;
    pbimSelectionRect->setCursor(hotArea->Tag == 1 ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    if (pbimSelectionRect->parentWidget() != hotArea->parentWidget())
        pbimSelectionRect->setParent(hotArea->parentWidget());
    pbimSelectionRect->setGeometry(hotArea->geometry());
    pbimSelectionRect->show();
    pbimSelectionRect->raise();
    pbimSelectionRect->update();
}

void TfmGrMapa::pbimSelectionRectClick()
{
    QWidget* parent = pbimSelectionRect->parentWidget();
    if (!parent)
        return;
    for (QObject* child : parent->children()) {
        auto* area = qobject_cast<TMapHotArea*>(child);
        if (area && area->Tag == 1 && area->geometry() == pbimSelectionRect->geometry()) {
            if (area->OnClick)
                area->OnClick();
            return;
        }
    }
}

void TfmGrMapa::PlochaMouseMove(QLabel* background)
{
    pbimSelectionRect->hide();
    ZobrazHint(background);
}

void TfmGrMapa::twNavigChange(QTreeWidgetItem* item)
{
    const QString id = item->data(0, Qt::UserRole).toString();
    QLabel* background = Background(id);
    if (!background)
        return;
    TUnreadableBatch batch;
    pbimSelectionRect->hide();
    LoadPicture(background);
    FreeOtherPages(background);
    ZobrazHint(background);
    UpdatePage(id);
    Notebook1->setCurrentWidget(pages_.value(id));
    Slozka = id;
}

bool TfmGrMapa::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::FocusIn:
        if (auto* area = qobject_cast<TMapHotArea*>(watched)) {
            ZobrazSelectionRect(area);
            ZobrazHint(area);
        } else if (auto* background = qobject_cast<QLabel*>(watched); background && event->type() == QEvent::MouseMove) {
            PlochaMouseMove(background);
        }
        break;
    case QEvent::FocusOut:
        if (qobject_cast<TMapHotArea*>(watched))
            pbimSelectionRect->update();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TfmGrMapa::FormCreate()
{
    RefreshList();
    TfmAbsMdi::FormCreate();
}

void TfmGrMapa::ReadIni(const ini::TIniFile& ini)
{
    TfmAbsMdi::ReadIni(ini);
    Slozka = ini.ReadString(GetIniSection(), QStringLiteral("Slozka"), QStringLiteral("IdSprava"));
    // The page of the last run may not be listed for this firm: then Správa,
    // which always is, rather than a page that is not offered.
    if (!SelectPage(Slozka))
        SelectPage(QStringLiteral("IdSprava"));
}

void TfmGrMapa::WriteIni(ini::TIniFile& ini)
{
    TfmAbsMdi::WriteIni(ini);
    // With no page selected (the firm's type dropped it) the last one shown is kept.
    const QString id = GetPageId();
    ini.WriteString(GetIniSection(), QStringLiteral("Slozka"), id.isEmpty() ? Slozka : id);
}

void TfmGrMapa::ApplyFirmOptions()
{
    const QString id = GetPageId();
    if (!id.isEmpty())
        UpdatePage(id);
}

void TfmGrMapa::RefreshList()
{
    const QString id = GetPageId();
    twNavig->setUpdatesEnabled(false);
    {
        const QSignalBlocker block(twNavig);
        twNavig->clear();
        for (const QString& listed : MapListedPages(data::CurrentTypOrganizace(), IsFirmaOpen())) {
            auto* item = new QTreeWidgetItem(twNavig, {MapPage(listed)->TreeCaption});
            item->setData(0, Qt::UserRole, listed);
        }
    }
    twNavig->setUpdatesEnabled(true);
    // A page no longer listed stays in view until the user picks another, its
    // functions greyed or not for the firm now open, so none runs for a firm
    // it is not meant for.
    if (!id.isEmpty() && !SelectPage(id))
        UpdatePage(id);
}

} // namespace orbela::shell
