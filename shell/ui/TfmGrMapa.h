#pragma once
// The program map "Mapa programu": the pages of the program's functions for
// the open firm's organisation type in a tree, the chosen page as a drawing
// with a picture per function, and a description of whatever the mouse (or
// the keyboard focus) is on. A click on an active function runs its command
// from the map's command table (MapCommands); an inactive one is greyed and
// does nothing.
//
// The pictures are files of MapDir ("<name>.bmp"), read when their page is
// shown and let go when another page is chosen, so only the shown page's
// pictures are held.

#include "shell/ui/TfmAbsMdi.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orbela::shell {

struct TMapPage;

// --- the map's commands --------------------------------------------------------------------------
// What a click on each function runs, by page id and function name. The
// defaults open the agendas through the openers (their windows register from
// the layers above) and run the main window's commands; a layer above the
// shell enters its own (the new-firm wizard), and tests put recorders in.
// A function without a command only explains itself.
using TMapCommand = std::function<void()>;
class TMapCommands {
public:
    TMapCommands(); // the defaults
    void Set(const QString& pageId, const QString& function, TMapCommand command);
    TMapCommand Get(const QString& pageId, const QString& function) const;

private:
    QHash<QString, TMapCommand> commands_;
};
TMapCommands& MapCommands();

// The hot area of a function: a transparent widget over the function's tile
// with the tag 1 (active) or 0 (inactive), a hint and a click action.
class TMapHotArea : public QWidget {
    Q_OBJECT
public:
    explicit TMapHotArea(QWidget* parent);
    int Tag = 0;
    std::function<void()> OnClick;

protected:
    // Space and Enter act as a click, so the map works from the keyboard.
    void keyPressEvent(QKeyEvent* event) override;
};

// The hover frame: a one-pixel maroon rectangle over an active function.
class TMapSelectionRect : public QWidget {
    Q_OBJECT
public:
    explicit TMapSelectionRect(QWidget* parent);
    int Tag = 0;
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TfmGrMapa : public QWidget, public TfmAbsMdi {
    Q_OBJECT
public:
    explicit TfmGrMapa(QWidget* parent = nullptr);
    ~TfmGrMapa() override;

    QLabel* laObsah;
    QTreeWidget* twNavig;
    QStackedWidget* Notebook1;
    QLabel* laPopis;
    TMapSelectionRect* pbimSelectionRect;

    // The page shown from the ini ("Slozka"); "IdSprava" by default.
    QString Slozka = QStringLiteral("IdSprava");

    // --- operations ----------------------------------------------------------------------------
    // Reads the picture from MapDir/<name>.bmp when it holds none; a file that
    // cannot be read is reported and the picture stays empty.
    void LoadPicture(QLabel* picture);
    void FreePicture(QLabel* picture);
    // Releases the background and the grey pictures of every page whose
    // background is not the given one.
    void FreeOtherPages(QLabel* background);
    void SetItemEnabled(QLabel* grey, TMapHotArea* hotArea, bool active, QLabel* label);
    void UpdatePage(const QString& id);
    // The selected node's page id; empty when none is selected.
    QString GetPageId() const;
    // Selects the node of the page id; false when it is not listed.
    bool SelectPage(const QString& id);
    // laPopis shows the picture's hint when it is not the one shown now.
    void ZobrazHint(QWidget* picture);
    void ZobrazSelectionRect(TMapHotArea* hotArea);

    // The widgets of a page by name (the pictures, hot areas and captions).
    QWidget* PageWidget(const QString& name) const;

    // --- TfmAbs ------------------------------------------------------------------------------------
    int DefaultTop() const override { return 10; }
    int DefaultLeft() const override { return 10; }
    void FormCreate() override;
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;
    void FirmChanged() override { RefreshList(); }
    void RefreshCaptions() override { RefreshList(); }
    void ApplyFirmOptions() override;
    void RefreshList() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPage(const TMapPage& page);
    void twNavigChange(QTreeWidgetItem* item);
    void pbimSelectionRectClick();
    void PlochaMouseMove(QLabel* background);
    QLabel* Background(const QString& id) const;

    QHash<QString, QWidget*> pages_; // notebook page by id
    QHash<QString, QWidget*> named_; // every picture, hot area and caption by name
    QPointer<QWidget> hinted_;       // the picture whose hint laPopis shows
};

// The program map while it is open.
extern QPointer<TfmGrMapa> fmGrMapa;

} // namespace orbela::shell
