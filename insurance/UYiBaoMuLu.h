#pragma once
// The fifteen national catalogues the clinic downloads from the insurance platform, described
// once: everything the download sequence, the file import and the download window do
// differently per catalogue is read from this table, so one routine serves all fifteen.
//
// A catalogue file is UTF-8 text, one catalogue row per line, fields separated by TAB. File
// field n goes into column Fnnn of the catalogue's table, except the catalogue code, which goes
// into MED_LIST_CODG (the match key: one row per code, a later line overwrites it).

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

struct TYiBaoMuLu {
    QString infno;          // download transaction, "1301" ...
    QString tab;            // caption of its tab in the download window
    QString infname;        // its name in the download registry (G_BA01_CONFIG.INFNAME)
    QString table;          // local table
    QString marker;         // what the previous version starts as: a text no version takes
    QString question;       // asked before a download starts; empty: none
    QString messageName;    // the catalogue's name in the platform-error text
    QString heading;        // the heading above the tab's grid
    int minFields = 0;      // a line needs at least this many fields; only these are stored
    int keyPos = 1;         // file position of the catalogue code
    int versionPos = 0;     // file position of the row's version
    bool cutLong = false;   // fields cut to their first 100 characters ...
    QSet<int> uncut;        // ... except these positions (long-text columns and the key)
    QStringList extraColumns; // columns no file field fills (stored NULL)
    QVector<QPair<QString, QString>> gridColumns; // column, caption: what the tab's grid shows
    QStringList searchColumns; // what the tab's search box looks in

    // The column of a file position.
    QString column(int pos) const;
    bool cuts(int pos) const { return cutLong && !uncut.contains(pos); }
    // The start version of a catalogue never downloaded (or restarted).
    QString startVersion() const;
    // UPDATE OR INSERT ... MATCHING (MED_LIST_CODG), one "?" per file position in order.
    QString upsertSql() const;
    // The tab's list: every column of the table, at most 5000 rows.
    QString listSql() const;
};

// The fifteen, in the order of the download window's tabs.
const QList<TYiBaoMuLu> &YiBaoMuLuBiao();
// The catalogue of a transaction number; null for any other text.
const TYiBaoMuLu *YiBaoMuLu(const QString &infno);

// The grid captions of the dictionary tab and the rows it shows at most per catalogue tab.
inline constexpr int YiBaoMuLuLieBiaoHangShu = 5000;
