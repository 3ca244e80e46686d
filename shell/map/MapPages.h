#pragma once
// The program map "Mapa programu": its pages, the functions drawn on each,
// where each function lies on its page, its caption, its hint and when it is
// active. One table serves the window (which shows it) and the build-time
// drawing of the map's pictures (which draws a background per page and a grey
// picture per function from the same rectangles), so the two never disagree.
//
// Picture names: a page's background is its name (the id without "Id")
// followed by "Plocha" ("NakupPlocha"); a function's grey picture is the page
// name followed by the function ("NakupPosta"), its hot area "imFrm" before
// that ("imFrmNakupPosta") and its caption label "la" before it
// ("laNakupPosta"). The picture files are those names with ".bmp" in MapDir.

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace orbela::shell {

// When a page is listed or a function is active.
enum class TMapCondition {
    Always,
    Never,
    FirmOpen,  // a firm is open
    TypeJ,     // the open firm is single-entry ("J")
    TypeH,     // the open firm is a household ("H")
    NotTypeH,  // anything but a household, also with no firm open
};

struct TMapFunction {
    QString Name;        // the picture suffix: "Posta"
    QString Caption;     // "\r\n" and "\n" are line breaks
    QString Hint;
    TMapCondition Active;
    int Column;          // its place in the page's grid of tiles
    int Row;
};

struct TMapPage {
    QString Id;          // "IdNakup"
    QString TreeCaption; // "Nákup"
    QString Title;       // the title drawn on the page
    QString Hint;        // the background's hint
    TMapCondition Listed;
    std::vector<TMapFunction> Functions;

    // "Nakup" for "IdNakup".
    QString Name() const { return Id.mid(2); }
    QString BackgroundName() const { return Name() + QStringLiteral("Plocha"); }
    QString GreyName(const TMapFunction& f) const { return Name() + f.Name; }
    QString HotAreaName(const TMapFunction& f) const { return QStringLiteral("imFrm") + Name() + f.Name; }
    QString LabelName(const TMapFunction& f) const { return QStringLiteral("la") + Name() + f.Name; }
    const TMapFunction* Function(const QString& name) const;
};

// Every page, in the order the tree lists them.
const std::vector<TMapPage>& MapPages();
// The page of the id; nullptr when there is none.
const TMapPage* MapPage(const QString& id);

// The size of every page's drawing, the rectangle of a function's tile on it
// (the grey picture and the hot area) and that of its caption under the tile.
QSize MapPageSize();
QRect MapTileRect(const TMapFunction& function);
QRect MapCaptionRect(const TMapFunction& function);
// Where the page title is drawn.
QRect MapTitleRect();

// The caption as shown: "\r\n" and "\n" are line breaks.
QString MapCaptionText(const QString& caption);

// Whether the condition holds for the open firm's organisation type ("P",
// "J", "H"; empty without a firm) and whether a firm is open.
bool MapConditionHolds(TMapCondition condition, const QString& typOrganizace, bool firmOpen);

// The ids of the pages listed for that firm, in order.
QStringList MapListedPages(const QString& typOrganizace, bool firmOpen);

// The three captions of the page "Správa" that name the kind of subject.
struct TMapSubjectCaptions {
    QString ZavedeniNoveDomacnosti;
    QString NastaveniDomacnosti;
    QString VyberDomacnosti;
};
TMapSubjectCaptions MapSubjectCaptions();

} // namespace orbela::shell
