#include "shell/ui/TfmBdeProperty.h"
#include "lib/sys/FSysUtils.h"
#include "platform/ui/ui/ModalRunner.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbela::shell {

namespace {

constexpr int kPathRole = Qt::UserRole;

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Draws a line "label<tab>value" with the values of all lines in one column,
// as a list box with tab stops does.
class TTabbedLineDelegate final : public QStyledItemDelegate {
public:
    TTabbedLineDelegate(QListWidget* list, int tabStop) : QStyledItemDelegate(list), tabStop_(tabStop) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(2, 0, -2, 0);
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        painter->save();
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text.left(tab));
        if (tab >= 0) {
            // A label longer than the stop pushes its value to the next one.
            const int labelWidth = opt.fontMetrics.horizontalAdvance(text.left(tab) + QLatin1Char(' '));
            const int x = ((labelWidth + tabStop_ - 1) / tabStop_) * tabStop_;
            painter->drawText(r.adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text.mid(tab + 1));
        }
        painter->restore();
    }

private:
    int tabStop_;
};

} // namespace

TfmBdeProperty::TfmBdeProperty(TSystemFacts facts, QWidget* parent)
    : ui::TDialog(parent), TfmAbs(this), facts_(std::move(facts))
{
    setObjectName(QStringLiteral("fmBdeProperty"));
    setWindowTitle(QStringLiteral("Systémové informace"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);

    auto* outer = new QVBoxLayout(this);
    laKonfigurace = AddLabel(this, "laKonfigurace", QStringLiteral("&Konfigurace databáze"));
    SysInformation = new QListWidget(this);
    SysInformation->setObjectName(QStringLiteral("SysInformation"));
    SysInformation->setMinimumSize(460, 200);
    // The values in one column: a stop a little wider than the longest label.
    SysInformation->setItemDelegate(new TTabbedLineDelegate(
        SysInformation, SysInformation->fontMetrics().horizontalAdvance(QStringLiteral("Active Databases:  "))));
    laKonfigurace->setBuddy(SysInformation);
    outer->addWidget(laKonfigurace);
    outer->addWidget(SysInformation, 1);

    laSoubory = AddLabel(this, "laSoubory", QStringLiteral("&Soubory knihoven"));
    outer->addWidget(laSoubory);
    auto* files = new QHBoxLayout;
    BDEDLLList = new QListWidget(this);
    BDEDLLList->setObjectName(QStringLiteral("BDEDLLList"));
    BDEDLLList->setMinimumHeight(110);
    laSoubory->setBuddy(BDEDLLList);
    files->addWidget(BDEDLLList, 1);
    auto* info = new QGridLayout;
    info->addWidget(AddLabel(this, "laVelikost", QStringLiteral("Velikost:  ")), 0, 0);
    info->addWidget(AddLabel(this, "laDatum", QStringLiteral("Datum:  ")), 1, 0);
    info->addWidget(AddLabel(this, "laCas", QStringLiteral("Čas:  ")), 2, 0);
    FSL = AddLabel(this, "FSL");
    FDL = AddLabel(this, "FDL");
    FTL = AddLabel(this, "FTL");
    info->addWidget(FSL, 0, 1);
    info->addWidget(FDL, 1, 1);
    info->addWidget(FTL, 2, 1);
    info->setRowStretch(3, 1);
    info->setColumnMinimumWidth(1, 110);
    files->addLayout(info);
    outer->addLayout(files);

    laWinVersion = AddLabel(this, "laWinVersion");
    laDiskFreeSize = AddLabel(this, "laDiskFreeSize", QStringLiteral("Volné místo na disku %s %d MB"));
    outer->addWidget(laWinVersion);
    outer->addWidget(laDiskFreeSize);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    buttons->addWidget(btOK);
    outer->addLayout(buttons);
    SetCancelButton(btOK);
    connect(btOK, &QPushButton::clicked, this, &QDialog::reject);
    connect(BDEDLLList, &QListWidget::itemSelectionChanged, this, &TfmBdeProperty::DLLListClick);
    resize(sizeHint()); // the designed size, which the settings start from
}

void TfmBdeProperty::FormCreate()
{
    TfmAbs::FormCreate();
    FillInfo();
    laWinVersion->setText(facts_.SystemVersion);
    if (facts_.DiskFreeMB < 0) {
        laDiskFreeSize->hide();
    } else {
        // The caption as designed is the format.
        laDiskFreeSize->setText(QStringLiteral("Volné místo na disku %1 %2 MB")
                                    .arg(facts_.DiskFolder)
                                    .arg(facts_.DiskFreeMB));
        laDiskFreeSize->show();
    }
}

void TfmBdeProperty::FillInfo()
{
    SysInformation->clear();
    SysInformation->addItems(SystemInfoLines(facts_));
    BDEDLLList->clear();
    for (const QString& path : facts_.Libraries) {
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), BDEDLLList);
        item->setData(kPathRole, path);
    }
    if (BDEDLLList->count() > 0)
        BDEDLLList->setCurrentRow(0);
    DLLListClick();
}

void TfmBdeProperty::DLLListClick()
{
    const QList<QListWidgetItem*> selected = BDEDLLList->selectedItems();
    ShowFileInfo(selected.isEmpty() ? QString() : selected.first()->data(kPathRole).toString());
}

void TfmBdeProperty::ShowFileInfo(const QString& path)
{
    const TFileFacts file = FileFacts(path);
    FSL->setText(file.Size);
    FDL->setText(file.Date);
    FTL->setText(file.Time);
}

void ShowSystemInformation(ISystemFactsSource& source)
{
    TSystemFacts facts;
    try {
        facts = source.Read();
    } catch (const std::exception& e) {
        sys::ErrorBoxOf(e);
        return;
    }
    TFormPtr<TfmBdeProperty> form(CreateForm<TfmBdeProperty>(std::move(facts)));
    ui::RunModal(*form);
}

} // namespace orbela::shell
