#pragma once
// Schema revisions and the upgrade of a clinic database to the revision of this program.
//
// Revision 1 is the schema the create scripts made when revisions were introduced. A database
// without a recorded revision was made by an earlier build: the catch-up brings it to the
// create scripts by adding what it lacks (tables, columns, indexes, constraints, sequences,
// the seed rows of the tables it creates) and refuses differences it cannot mend (a column of
// another type). Each later revision N is the step file db/upgrade/NNNN_*.sql (see
// db/README.md). Every upgrade ends by recreating the procedures, functions, triggers and
// exceptions from the current scripts.
//
// An upgrade changes nothing while the data breaks a unique key or check it is to add: it lists
// the rows instead. Otherwise it makes a verified backup of the database file first, marks
// the database as being upgraded, runs the steps and records the new revision last; a failure
// restores the backup, and a database found marked at start is restored before it is used.

#include "data/fb/FbConnection.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace clinicdb {

// The revision the create scripts of this program make and the only one it works on.
int programRevision();

struct RevisionState {
    int revision = 0;          // 0: an earlier build, no revision recorded
    bool interrupted = false;  // an upgrade was cut off (see DB_SCHEMA_UPGRADE)
    int interruptedFrom = 0;
    QString interruptedBackup; // the backup that upgrade made
};
RevisionState readRevision(fb::Connection &conn);
// Records the program's revision in a database the create scripts have just made.
void recordCreatedRevision(fb::Connection &conn);

// Rows that break a key or check an upgrade is to add.
struct Violation {
    QString key;          // index or constraint name
    QString table;
    QStringList heading;  // column headings
    QList<QStringList> rows;
};

struct UpgradePlan {
    int from = 0;
    int to = 0;
    QStringList actions;       // what the upgrade does, one line each (Chinese)
    QStringList refusals;      // differences it cannot mend
    QList<Violation> violations;
    QStringList statements;    // the SQL the upgrade runs, in order
    bool newer() const { return from > to; }
    bool needed() const { return from < to; }
    bool refused() const { return !refusals.isEmpty() || !violations.isEmpty(); }
    // The refusal as a person is told it, the listing of the offending rows included.
    QString refusalText() const;
};

// Reads what an upgrade of this database would do; writes nothing. Throws fb::Error.
UpgradePlan planUpgrade(fb::Connection &conn);

// The other attachments of the database (a workstation each: host, address, program), this
// connection and the engine's own left out.
QStringList otherAttachments(fb::Connection &conn);

// The database file behind a connection when this machine can copy it (embedded, or a server
// on this machine whose file it can read); empty otherwise.
QString localDatabaseFile(fb::Connection &conn);

// What a backup header records of the database, read before the file is closed for the copy.
struct BackupFacts {
    int dataVersion1 = 0; // V1.V2 of G_AC01
    int dataVersion2 = 0;
    QString engineVersion;
    QString odsMajor;
    QString odsMinor;
};

// What the program or the command supplies to an upgrade.
struct UpgradeHooks {
    // The operator's yes to the plan (names both revisions and the database).
    std::function<bool(const UpgradePlan &, const QString &database)> confirm;
    // Makes the verified backup of the database file; the backup's path or empty and why.
    std::function<QString(const QString &dbFile, const BackupFacts &facts, QString &reason)> backup;
    // Puts a backup back over the database file; false and why when it could not.
    std::function<bool(const QString &dbFile, const QString &backupFile, QString &reason)> restore;
    // Progress: what runs now, done of total statements.
    std::function<void(const QString &what, int done, int total)> progress;
    // Called before each statement of the steps; tests make a step fail part-way (throw) or
    // stop the program here.
    std::function<void(int number, const QString &sql)> beforeStatement;
};

struct UpgradeResult {
    enum class Outcome {
        Current,    // nothing to do: the program may work on the database
        Upgraded,   // upgraded; the program may work on it
        Declined,   // the operator said no: nothing written
        Refused,    // not upgraded, nothing written (newer database, offending rows, other attachments ...)
        Failed,     // a step failed; the database was restored as it was
        Damaged     // a step failed and the backup could not be put back (message names it)
    };
    Outcome outcome = Outcome::Refused;
    QString message;      // Chinese, for the operator
    QString listingFile;  // the text file listing the offending rows, when written
    QString backupFile;
    bool usable() const { return outcome == Outcome::Current || outcome == Outcome::Upgraded; }
};

// Brings the database to the program's revision (see the top of this file). Never throws.
UpgradeResult upgradeDatabase(const fb::ConnectParams &params, const UpgradeHooks &hooks);

} // namespace clinicdb
