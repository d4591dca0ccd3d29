#pragma once

// The run decks of a table run: one copy of the table's deck per run, with
// the table's constants set to the run's values and the deck's own output
// files given a run suffix, so that the runs do not overwrite each other.

#include "platform/AtomicSave.h"
#include "shell/tables/logic/TableData.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kvl {

// The message of a value that stops a table run, before its "%d" are filled.
inline constexpr const char* UndefinedParamMessage =
    "Parameter in the col #%d, run #%d isn't defined";

// The run decks a series wrote, in run order, each with its stamp as
// written: the series runs and deletes only the decks still as it wrote
// them, since another program may rename a file over one or rewrite it.
struct TWrittenRunDecks {
    QStringList Names;
    QHash<QString, TDiskStamp> Stamps;

    bool isEmpty() const { return Names.isEmpty(); }
    // Whether the file that name names is still the run deck written there.
    bool AsWritten(const QString& name) const;
    // Deletes a run deck only while it is as written; a file another
    // program changed or put there is kept. True when it was deleted.
    bool Delete(const QString& name) const;
};

struct TRunDeckResult {
    TWrittenRunDecks Written;  // the run decks written
    bool Error = false;        // the writing stopped early
    QString Message;           // the message to show when it did
};

// The run suffix of run i: empty for run 1, else i - 1.
QString RunSuffix(int run);
// The name of the run deck of a run: beside the deck, under the deck's name
// (its real name on disk) followed by the run suffix and ".TMP", exactly.
QString RunDeckName(const QString& deckFile, int run);

// One line of a run deck: upper-cased, the assignment suffix inserted, and
// a parameter line replaced by its value. names and values are the match
// names and value texts of the run, in column order.
QString RunDeckLine(const QString& line, const QString& bareName, const QString& suffix,
                    const QStringList& names, const QStringList& values);

// Why the run decks of runs 1 to runs cannot be written, or empty: a series
// never writes over its own deck or any file that it did not write itself.
QString RunDeckClash(const QString& deckFile, int runs);

// Writes the run decks of runs 1 to runs from the deck and the columns,
// calling progress with each run's number before its deck is written. A
// writing that stops early deletes the decks it wrote.
TRunDeckResult WriteRunDecks(const QString& deckFile, int runs,
                             const std::vector<TTableColumn>& columns,
                             const std::function<void(int)>& progress = {});

}  // namespace kvl
