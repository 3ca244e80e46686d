#pragma once
// The payment file the firm hands to its bank (".KPC", the ABO layout): one
// payment order with its items, in code page 1250, every line ended by CR LF.
//
// The bank pays what the file says, so the whole order is checked before a
// byte is written: a value that does not fit its place, a symbol that is not
// digits, an account that fails its check, an amount not above zero or a total
// its items do not make refuses the file, naming the item and the field.

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace orbela::agendas {

// The payment order ("LPrePr.DB").
struct TAboPaymentOrder {
    QString BaUcet;     // the firm's account the order pays from
    QString KodBanky;
    double Celkem = 0;  // the order's stored total
    QDate DatumSpl;     // due date
    bool Inkaso = false; // a direct-debit order
};

// One item ("LPrePrP.DB").
struct TAboPaymentItem {
    QString BaUcet;
    double Castka = 0;
    QString VarSym;
    QString KodBanky;
    QString KonSym;
    QString SpecSym;
};

// The firm's bank account row the order pays from ("LFirmaUc.DB").
struct TAboPaymentAccount {
    QString ZkrNazev;
    QString CisloKlienta;
    QString IntervalOd;
    QString IntervalDo;
    QString PevnaCastKlice;
    QString CisloPobocky;
};

struct TAboPaymentFile {
    QByteArray Bytes;   // the file, when it may be written
    QString Error;      // why not, in Czech (empty when written)
    bool Information = false; // the error is the information that there is nothing to export
    int Item = 0;       // the refused item's number from 1; 0 for the order itself
    QString Field;      // the refused field; empty when the refusal is the order's as a whole
};

// Builds the file of the order; items in the order the user sees them.
// account: the firm's account row of the order's account (nullopt: none).
TAboPaymentFile WriteAboPayment(const TAboPaymentOrder& order, const std::vector<TAboPaymentItem>& items,
                                const std::optional<TAboPaymentAccount>& account, const QDate& today);

} // namespace orbela::agendas
