#pragma once
// The Excel 97 export: a minimal worksheet stream written record by record (begin of file,
// text, integer and number cells, end of file), and the seam through which the export asks
// for the file name and shows its messages, so tests can run it without a screen.

#include "UzqkFunPack_Text.h"

#include <QIODevice>
#include <QString>
#include <functional>

class TExcel97Writer {
public:
    static constexpr quint16 RecBof = 0x0809;
    static constexpr quint16 RecLabel = 0x0204;
    static constexpr quint16 RecRk = 0x027E;
    static constexpr quint16 RecNumber = 0x0203;
    static constexpr quint16 RecEof = 0x000A;
    // Integers the integer record holds: it stores integer x 4 + 2 in 32 bits.
    static constexpr qint64 MinRkInteger = -(qint64(1) << 29);
    static constexpr qint64 MaxRkInteger = (qint64(1) << 29) - 1;
    // A record's length is 16 bits, 8 of which the text cell's own fields take.
    static constexpr int MaxTextBytes = 0xFFFF - 8;

    explicit TExcel97Writer(QIODevice *device) : m_dev(device) {}

    // Each throws std::runtime_error when the device refuses the bytes.
    void writeBof();
    void writeText(quint16 row, quint16 col, const QString &text);
    // An integer outside the integer record's range is written as a number cell.
    void writeInteger(quint16 row, quint16 col, qint64 value);
    void writeNumber(quint16 row, quint16 col, double value);
    void writeEof();

private:
    void writeRecord(quint16 number, const QByteArray &body);
    QIODevice *m_dev;
};

// What the export shows and asks. Empty members fall back to the plain Qt dialogs.
struct TExcelExportUi {
    // title, filter, starting folder, proposed file name → chosen path, "" when cancelled
    std::function<QString(const QString &, const QString &, const QString &, const QString &)> askSaveFileName;
    std::function<void(const QString &)> information;
    std::function<void(const QString &)> error;
};

class TExcelExport {
public:
    static constexpr int MaxDataRows = 65535;

    static void SetUi(const TExcelExportUi &ui);

    // Writes the header row and at most MaxDataRows rows into fileName. The file appears only
    // when it was written completely (written beside it, then renamed); an earlier file of
    // that name stays as it was on failure. False with errorText on any error.
    static bool WriteModel(QAbstractItemModel *model, const QList<int> &headlist, const QStringList &headers,
                           const QList<TExcelCellKind> &kinds, const QString &fileName, QString &errorText);

    static TExcelExportUi ui();
};
