#pragma once
// The pages of the firm settings window. Each edits the tables of the firm's
// ledger module, of the program data module or of the office module through
// those modules' own data sources, so the tables' rules apply unchanged.

#include "admin/settings/FirmNote.h"
#include "admin/ui/TfmFirmaAbsPage.h"

#include <QImage>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSplitter;

namespace orbela::db {
class TField;
}

namespace orbela::lib {
class TFDBEdit;
class TFLabel;
} // namespace orbela::lib

namespace orbela::admin {

// Creates the page of the class name ("TfmLFirmaDPH") inside parent (its
// controls then belong to the parent's window from the start), or nullptr
// for an unknown class.
TfmFirmaAbsPage* CreateFirmaPage(const QString& className, QWidget* parent);

class TfmLFirmaZakladni : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    explicit TfmLFirmaZakladni(QWidget* parent = nullptr);
    void FirmChanged() override;
    // Shift+F4: the ledger's suggested value for the field.
    static void FirmaDefaultValue(db::TDataSet& dataSet, db::TField& field);

    QLabel* laPopis;
    QLabel* laPopisH;
    lib::TFDBGrid* FDBGrid1;
};

class TfmLFirmaDoklRady : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    explicit TfmLFirmaDoklRady(QWidget* parent = nullptr);
    void FirmChanged() override;
    QLabel* laPopis;
    QLabel* laPopisH;
};

class TfmLFirmaDruhy : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    explicit TfmLFirmaDruhy(QWidget* parent = nullptr);
    void FirmChanged() override;
    QLabel* laPopisH;
    QLabel* laPopisJ;
    QLabel* laPopisP;
};

class TfmLFirmaDPH : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    explicit TfmLFirmaDPH(QWidget* parent = nullptr);
};

class TfmLFirmaSazbyDani : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    explicit TfmLFirmaSazbyDani(QWidget* parent = nullptr);
    void ReadIni(const ini::TIniFile& ini) override;
    void WriteIni(ini::TIniFile& ini) override;
    QWidget* paBottom;
    QWidget* paDPPO;
    QWidget* paDPFO;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSplitter* vertical_;
    QSplitter* top_;
    // Kept sizes waiting for the splitters' first layout.
    int bottom_ = 0, dppo_ = 0, dpfo_ = 0;
};

class TfmLFirmaOdecitatelne : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    explicit TfmLFirmaOdecitatelne(QWidget* parent = nullptr);
};

class TfmLFirmaOrgStruktura : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    explicit TfmLFirmaOrgStruktura(QWidget* parent = nullptr);
    void FirmChanged() override;
    QLabel* laPopis;
    QLabel* laPopisH;
    QList<QWidget*> Checks;
};

class TfmLFirmaHomebanking : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    explicit TfmLFirmaHomebanking(QWidget* parent = nullptr);
    // The folder chosen for the field ("CestaProPP" or "CestaKVypisu").
    void ChooseFolder(const QString& field, const QString& caption);
};

class TfmLFirmaLogo : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    explicit TfmLFirmaLogo(QWidget* parent = nullptr);
    // Reads the picture and makes it the firm's logo; any failure shows
    // "Chyba při čtení obrázku loga" and keeps the previous logo.
    bool LoadLogo(const QString& fileName);
    void DeleteLogo();
    QLabel* Image1;

    // The most bytes a picture may take when read (megabytes).
    static constexpr int kAllocationLimitMB = 64;

private:
    void ShowLogo();
};

class TfmLFirmaPoznamka : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    explicit TfmLFirmaPoznamka(QWidget* parent = nullptr);
    ~TfmLFirmaPoznamka() override;
    // Leaving the memo stores its text as the firm's note.
    void SaveNote();
    // Leaving the registry note stores it when it was changed.
    void SaveUsrPozn();

    QPlainTextEdit* MemoEditPozn;
    QLineEdit* feUsrPozn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<TFirmNote> note_;
    QString shownUsrPozn_;
    QString savedNote_;
    bool ucFirmyOpened_ = false;
};

class TfmLFirmaObdobi : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    explicit TfmLFirmaObdobi(QWidget* parent = nullptr);
    void FirmChanged() override;
    // A tracked-period button's choice: 1..12 a month, 13 the year, 0 none, 99 other.
    void ChooseTracked(int mesic);

    QList<QRadioButton*> Buttons; // rb1..rb12, rbRok, rbNeomezene, rbJine
    QWidget* paZdanovaci;
    QWidget* paOtevreni;
    QLineEdit* edOtevreni;

private:
    void ShowTracked(int mesic);
    QRadioButton* ButtonOf(int mesic) const;
};

class TfmLFirmaProdej : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    explicit TfmLFirmaProdej(QWidget* parent = nullptr);
};

class TfmLFirmaKancelar : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    explicit TfmLFirmaKancelar(QWidget* parent = nullptr);
    QWidget* FirstControl() const override;
    lib::TFDBGrid* grAuta;
};

class TfmLFirmaPodvojne : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    explicit TfmLFirmaPodvojne(QWidget* parent = nullptr);
};

class TfmLFirmaAlgoritmy : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    explicit TfmLFirmaAlgoritmy(QWidget* parent = nullptr);
};

class TfmLFirmaJednoduche : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    explicit TfmLFirmaJednoduche(QWidget* parent = nullptr);
    void FirmChanged() override;
    QLabel* laPopis;
    QLabel* laPopisH;
    QLabel* laSloupce;
};

class TfmLFirmaTiskopisy : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    explicit TfmLFirmaTiskopisy(QWidget* parent = nullptr);
};

} // namespace orbela::admin
