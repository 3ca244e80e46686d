#pragma once
// A second station on the books' firm, as a real process of this test
// program: its own session with record locks and the program's modules. The
// test drives it by lines on its standard input, one user action a line, and
// it answers each by lines on its standard output:
//
//   cash SERIES KIND AMOUNT PAID WAY      a new cash document under the next
//                                         number of the series; "saved DOKLAD
//                                         ROW" with the designation it shows
//                                         and its row
//   item SERIES NUMBER KIND AMOUNT PAID WAY PAUSE
//                                         a new item of the statement; with
//                                         PAUSE 1 its save stops after it
//                                         saved the statement, inside its
//                                         transaction ("paused"), until the
//                                         line "go"; "saved KEY"
//   orderitem SERIES NUMBER AMOUNT SYMBOL PAUSE
//                                         the same for a new item of the
//                                         payment order (SYMBOL "-" for none)
//   loop SEED ROUNDS SERIES NUMBER        random rounds on its own documents
//                                         (see RunRounds in BooksStation.cpp);
//                                         "cash DOKLAD ROW" for each new cash
//                                         document, "deleted DOKLAD ROW" for
//                                         each deleted one, then "done ..."
//   quit
//
// PAID is "-" for none. A failure answers "error TEXT"; a box the user does
// not expect ends the station's answers with "unexpected TEXT".

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace orbela::test::books {

// The environment variable that makes the test program a station.
inline const char* const kBooksStationVariable = "ORBELA_BOOKS_STATION";

// The test's side of a station.
class TBooksStation {
public:
    // Starts the station on the firm; false (and the station's lines in
    // `error`) when it does not connect.
    bool Start(const QString& role, const QString& programDir, const QString& dataRoot, const QString& firmRoot,
               const QString& mainFile, QString& error);
    // Writes a line to the station.
    void Send(const QString& line);
    // The station's next own line (empty when none came within the timeout).
    QString Line(int timeoutMs = 60000);
    // Sends the line and answers the station's next one.
    QString Ask(const QString& line);
    // Ends the station (killed when it does not end by itself).
    void Stop();
    bool Running() const { return process_ && process_->state() != QProcess::NotRunning; }
    ~TBooksStation() { Stop(); }

private:
    std::unique_ptr<QProcess> process_;
};

} // namespace orbela::test::books
