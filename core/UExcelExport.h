#pragma once
// The Excel 97 export: a minimal worksheet stream written record by record (begin of file,
// text, integer and number cells, end of file), and the seam through which the export asks
// for the file name and shows its messages, so tests can run it without a screen.

#include "AnsiCodec.h"
#include "UzqkFunPack_Text.h"

#include <QIODevice>
#include <QString>
#include <functional>

class TExcel97Writer {
public:
    static constexpr quint16 RecBof = 0x0809;
    static constexpr quint16 RecCodePage = 0x0042;
    static constexpr quint16 RecLabel = 0x0204;
    static constexpr quint16 RecRk = 0x027E;
    static constexpr quint16 RecNumber = 0x0203;
    static constexpr quint16 RecEof = 0x000A;
    // Integers the integer record holds: it stores integer x 4 + 2 in 32 bits.
    static constexpr qint64 MinRkInteger = -(qint64(1) << 29);
    static constexpr qint64 MaxRkInteger = (qint64(1) << 29) - 1;
    // A record's length is 16 bits, 8 of which the text cell's own fields take.
    static constexpr int MaxTextBytes = 0xFFFF - 8;

    // Records gather in one buffer that goes to the device in large blocks; one GBK codec
    // serves every text cell.
    explicit TExcel97Writer(QIODevice *device);

    // Each throws std::runtime_error when the device refuses the bytes. Nothing reaches the
    // device before flush() or writeEof().
    void writeBof();
    // The code page the text cells are written in, so that a reader on a system of another
    // code page still reads them right.
    void writeCodePage(quint16 codePage = TAnsiCodec::CodePage);
    void writeText(quint16 row, quint16 col, QStringView text);
    // An integer outside the integer record's range is written as a number cell.
    void writeInteger(quint16 row, quint16 col, qint64 value);
    void writeNumber(quint16 row, quint16 col, double value);
    void writeEof();
    void flush();

private:
    static constexpr qsizetype FlushAt = 256 * 1024;
    void beginRecord(quint16 number);
    void putCellHead(quint16 row, quint16 col);
    void put16(quint16 v);
    void put32(quint32 v);
    void endRecord();

    QIODevice *m_dev;
    QByteArray m_buf;
    qsizetype m_recordStart = 0;
    TAnsiCodec m_codec;
};

// What the export shows and asks. Empty members fall back to the plain Qt file dialog and the
// helper pack's message boxes.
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
