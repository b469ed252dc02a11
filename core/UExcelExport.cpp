/*
 * Turns a table model into an Excel worksheet file made of binary records. The grid export loads
 * the model's remaining rows, asks for a file name through replaceable dialogs and calls
 * WriteModel, which settles one kind per column and sends captions and cells through a
 * TExcel97Writer. The writer gathers records in a buffer and throws when the device refuses them;
 * WriteModel turns that into an error text and drops the unfinished file. The dialog functions are
 * shared state behind a mutex and are copied out before use.
 */
#include "UExcelExport.h"
#include "UzqkFunPack.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMutex>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <stdexcept>

const QString TzqkFunPack_Text::ExcelTooManyRowsText =
    QStringLiteral("由于数据量太多,Excel电子表格只能容纳最前面的65535条资料,之后的资料无法导出!");
const QString TzqkFunPack_Text::ExcelDialogTitle = QStringLiteral("设置导出Excel-97数据电子表格文件名称和位置");
const QString TzqkFunPack_Text::ExcelDialogFilter = QStringLiteral("Microsoft Excel-97电子表格文件 (*.XLS)");
const QString TzqkFunPack_Text::ExcelErrorText = QStringLiteral("将数据导出电子表发生错误,错误信息如下:\r\n%1");

// ---------------------------------------------------------------- records

TExcel97Writer::TExcel97Writer(QIODevice *device) : m_dev(device)
{
    // Room for a block just under the flush limit plus one record of the largest size, 4 head
    // bytes and 65535 of body. Only a text that is longer than that before its cut makes the
    // buffer grow.
    m_buf.reserve(FlushAt + 0x10000 + 4);
}

void TExcel97Writer::put16(quint16 v)
{
    // The format is little-endian, whatever the byte order of the machine.
    char le[2];
    qToLittleEndian(v, le);
    m_buf.append(le, 2);
}

void TExcel97Writer::put32(quint32 v)
{
    char le[4];
    qToLittleEndian(v, le);
    m_buf.append(le, 4);
}

// Remembers where the record starts so that endRecord can fill in its length. There is one such
// mark, so records cannot be nested and each must be closed before the next begins.
void TExcel97Writer::beginRecord(quint16 number)
{
    m_recordStart = m_buf.size();
    put16(number);
    put16(0); // the length, set by endRecord
}

void TExcel97Writer::putCellHead(quint16 row, quint16 col)
{
    put16(row);
    put16(col);
    put16(0); // format index
}

// The length leaves out the 4 head bytes: an integer cell has row, column and format at 2 bytes
// each plus a 4-byte value, so 10. The buffer is flushed only after this, because the length is
// patched inside it.
void TExcel97Writer::endRecord()
{
    const qsizetype length = m_buf.size() - m_recordStart - 4;
    qToLittleEndian(quint16(length), m_buf.data() + m_recordStart + 2);
    if (m_buf.size() >= FlushAt)
        flush();
}

void TExcel97Writer::flush()
{
    if (m_buf.isEmpty())
        return;
    // A block taken only in part counts as a failure too.
    if (m_dev->write(m_buf) != m_buf.size())
        throw std::runtime_error(m_dev->errorString().toStdString());
    m_buf.resize(0); // keeps its capacity for the next block
}

void TExcel97Writer::writeBof()
{
    beginRecord(RecBof);
    put16(0x0000);
    put16(0x0010); // worksheet
    put16(0x0000);
    put16(0x0000);
    endRecord();
}

void TExcel97Writer::writeCodePage(quint16 codePage)
{
    beginRecord(RecCodePage);
    put16(codePage);
    endRecord();
}

void TExcel97Writer::writeText(quint16 row, quint16 col, QStringView text)
{
    beginRecord(RecLabel);
    putCellHead(row, col);
    // The byte length is known only after encoding, so its place is reserved here and filled in at
    // the end. Offsets are kept instead of pointers because appending may move the buffer.
    const qsizetype lengthAt = m_buf.size();
    put16(0);
    const qsizetype textAt = m_buf.size();
    m_codec.encode(text, m_buf);
    qsizetype n = m_buf.size() - textAt;
    if (n > MaxTextBytes) {
        // cut at a character boundary to what one record can hold
        qsizetype cut = 0;
        const auto *bytes = reinterpret_cast<const unsigned char *>(m_buf.constData() + textAt);
        // Walks whole characters from the start, since a lone byte does not tell whether it begins
        // one. With two-byte characters throughout, 32763 of them take 65526 bytes and the next
        // would reach 65528, over the limit of 65527, so the cut falls at 65526.
        while (cut < n) {
            const int len = TAnsiCodec::CharBytes(bytes[cut]);
            if (cut + len > MaxTextBytes)
                break;
            cut += len;
        }
        m_buf.truncate(textAt + cut);
        n = cut;
    }
    qToLittleEndian(quint16(n), m_buf.data() + lengthAt);
    endRecord();
}

void TExcel97Writer::writeInteger(quint16 row, quint16 col, qint64 value)
{
    if (value < MinRkInteger || value > MaxRkInteger) {
        writeNumber(row, col, double(value));
        return;
    }
    beginRecord(RecRk);
    putCellHead(row, col);
    // The two low bits are flags, and 2 marks an integer: 5 is stored as 22, -1 as -2. The range
    // check above keeps this within 32 bits; the largest value, 536870911, gives 2147483646.
    put32(quint32(qint32(value) * 4 + 2));
    endRecord();
}

void TExcel97Writer::writeNumber(quint16 row, quint16 col, double value)
{
    beginRecord(RecNumber);
    putCellHead(row, col);
    quint64 bits;
    // Taken as an integer of the same eight bytes, so that they can be put in little-endian order.
    std::memcpy(&bits, &value, sizeof bits);
    char le[8];
    qToLittleEndian(bits, le);
    m_buf.append(le, 8);
    endRecord();
}

// Must be the last record. Its flush sends what is still below the block size; without it a small
// sheet would never reach the device.
void TExcel97Writer::writeEof()
{
    beginRecord(RecEof);
    endRecord();
    flush();
}

// ---------------------------------------------------------------- the seam

namespace {
// Guards g_ui, which is replaced and copied as a whole.
QMutex g_uiMutex;
TExcelExportUi g_ui;
} // namespace

void TExcelExport::SetUi(const TExcelExportUi &ui)
{
    QMutexLocker lock(&g_uiMutex);
    g_ui = ui;
}

TExcelExportUi TExcelExport::ui()
{
    TExcelExportUi ui;
    {
        // Only the copy is made under the lock. The gaps are filled in the copy, so g_ui keeps its
        // empty members and no dialog runs while the mutex is held.
        QMutexLocker lock(&g_uiMutex);
        ui = g_ui;
    }
    if (!ui.askSaveFileName)
        ui.askSaveFileName = [](const QString &title, const QString &filter, const QString &folder,
                                const QString &proposed) {
            return QFileDialog::getSaveFileName(nullptr, title, QDir(folder).filePath(proposed), filter);
        };
    // the helper pack's boxes, so the messages of an export started in a window can be read
    if (!ui.information)
        ui.information = [](const QString &text) { TzqkFunPack::MessageBox_Information(text); };
    if (!ui.error)
        ui.error = [](const QString &text) { TzqkFunPack::MessageBox_Error(text); };
    return ui;
}

// ---------------------------------------------------------------- writing a model

namespace {

TExcelCellKind kindOfValue(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return TExcelCellKind::Boolean;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return TExcelCellKind::Integer;
    case QMetaType::Double: case QMetaType::Float:
        return TExcelCellKind::Number;
    default:
        // Decimal has no constant type id to use as a case label, so it is compared here.
        return v.metaType() == QMetaType::fromType<Decimal>() ? TExcelCellKind::Number : TExcelCellKind::Text;
    }
}

// What a cell holds: its edit value, or for a check box without one whether it is ticked.
QVariant cellValue(const QAbstractItemModel *model, const QModelIndex &idx)
{
    const QVariant v = model->data(idx, Qt::EditRole);
    if (v.isValid())
        return v;
    const QVariant check = model->data(idx, Qt::CheckStateRole);
    // A partly checked box counts as not ticked. When both roles are missing the invalid value
    // goes back, which callers treat as null.
    return check.isValid() ? QVariant(check.toInt() == Qt::Checked) : v;
}

// The kind of a column: given, or from the model's field type, or from its first non-empty
// value.
TExcelCellKind columnKind(const QAbstractItemModel *model, int col, int rows, const QList<TExcelCellKind> &kinds)
{
    // The list is indexed by model column, not by position in headlist. Auto, or a list too short
    // for the column, leaves the choice to the model.
    if (col < kinds.size() && kinds.at(col) != TExcelCellKind::Auto)
        return kinds.at(col);
    const QVariant fieldKind = model->headerData(col, Qt::Horizontal, ExcelCellKindRole);
    if (fieldKind.isValid()) {
        const int k = fieldKind.toInt();
        if (k > int(TExcelCellKind::Auto) && k <= int(TExcelCellKind::Text))
            return TExcelCellKind(k);
    }
    // The first filled cell decides for the whole column, so later cells of another type are
    // converted to its kind. A column without any filled cell becomes text.
    for (int r = 0; r < rows; ++r) {
        const QVariant v = cellValue(model, model->index(r, col));
        if (v.isValid() && !v.isNull())
            return kindOfValue(v);
    }
    return TExcelCellKind::Text;
}

void writeCell(TExcel97Writer &w, quint16 row, quint16 outCol, const QAbstractItemModel *model, int col,
               TExcelCellKind kind)
{
    // Sheet row 0 holds the captions, so sheet row 1 is model row 0.
    const QModelIndex idx = model->index(row - 1, col);
    const QVariant v = cellValue(model, idx);
    const bool isNull = !v.isValid() || v.isNull();
    switch (kind) {
    case TExcelCellKind::Integer: {
        // A null in an integer or number column is written as 0, not left blank.
        if (isNull) {
            w.writeInteger(row, outCol, 0);
        } else if (v.metaType().id() == QMetaType::ULongLong && v.toULongLong() > quint64(INT64_MAX)) {
            // Above the signed 64-bit range toLongLong cannot give the value, so it is written as
            // a floating-point number.
            w.writeNumber(row, outCol, double(v.toULongLong()));
        } else {
            w.writeInteger(row, outCol, v.toLongLong());
        }
        break;
    }
    case TExcelCellKind::Number:
        if (isNull)
            w.writeNumber(row, outCol, 0.0);
        else if (v.metaType() == QMetaType::fromType<Decimal>())
            w.writeNumber(row, outCol, v.value<Decimal>().toDouble());
        else
            w.writeNumber(row, outCol, v.toDouble());
        break;
    case TExcelCellKind::Boolean:
        w.writeText(row, outCol, !isNull && v.toBool() ? u"是" : u"否");
        break;
    default:
        // Text cells take the display role, not the edit value, so they read as the model presents
        // them.
        w.writeText(row, outCol, model->data(idx, Qt::DisplayRole).toString());
        break;
    }
}

} // namespace

bool TExcelExport::WriteModel(QAbstractItemModel *model, const QList<int> &headlist, const QStringList &headers,
                              const QList<TExcelCellKind> &kinds, const QString &fileName, QString &errorText)
{
    errorText.clear();
    const int columns = model->columnCount();
    // Checked before the file is opened, so a wrong column list touches nothing on disk.
    for (int col : headlist)
        if (col < 0 || col >= columns) {
            errorText = QStringLiteral("导出的列序号%1不存在").arg(col);
            return false;
        }
    // Column numbers are written in 16 bits; a longer list would wrap round to the first columns.
    if (headlist.size() > 0xFFFF) {
        errorText = QStringLiteral("导出的列太多");
        return false;
    }
    // At most 65535 data rows after caption row 0 just fill the 16-bit row numbers 0 to 65535, so
    // the casts below lose nothing.
    const int rows = qMin(model->rowCount(), MaxDataRows);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        errorText = file.errorString();
        return false;
    }
    try {
        TExcel97Writer w(&file);
        w.writeBof();
        w.writeCodePage();
        QList<TExcelCellKind> colKinds;
        for (int i = 0; i < headlist.size(); ++i) {
            const int col = headlist.at(i);
            // Captions are looked up by model column too: with headlist 2, 0 the first caption is
            // headers.at(2).
            const QString caption = col < headers.size()
                ? headers.at(col)
                : model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
            w.writeText(0, quint16(i), caption);
            colKinds << columnKind(model, col, rows, kinds);
        }
        for (int r = 1; r <= rows; ++r)
            for (int i = 0; i < headlist.size(); ++i)
                writeCell(w, quint16(r), quint16(i), model, headlist.at(i), colKinds.at(i));
        w.writeEof();
    } catch (const std::exception &e) {
        file.cancelWriting();
        errorText = QString::fromStdString(e.what());
        return false;
    }
    // The file takes its final name here, so an export that wrote every record can still fail at
    // this point.
    if (!file.commit()) {
        errorText = file.errorString();
        return false;
    }
    return true;
}

bool TzqkFunPack_Text::ExportGridToExcel(QAbstractItemModel *model, const QList<int> &headlist, QString &fullfilename,
                                         const QStringList &headers, const QList<TExcelCellKind> &kinds)
{
    // Cleared first and set again only after a complete export, so on every false return the name
    // is empty.
    fullfilename.clear();
    if (!model || headlist.isEmpty() || model->columnCount() == 0)
        return false;
    // the whole list, not the rows fetched so far; a sheet holds MaxDataRows, so a grid over a
    // larger result is not read whole for it. The reading shows its progress and can be stopped.
    if (model->canFetchMore(QModelIndex())) {
        // The maximum is one above the highest value set below, because QProgressDialog resets
        // itself when it reaches its maximum.
        QProgressDialog progress(QStringLiteral("正在读取全部数据..."), QStringLiteral("取消"), 0,
                                 TExcelExport::MaxDataRows + 1);
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(500);
        // Reads until there are more than 65535 rows, not just that many, so that the check
        // further down can tell a full sheet from one that is cut off.
        while (model->canFetchMore(QModelIndex()) && model->rowCount() <= TExcelExport::MaxDataRows) {
            model->fetchMore(QModelIndex());
            progress.setValue(std::min(model->rowCount(), TExcelExport::MaxDataRows));
            if (progress.wasCanceled())
                return false;
        }
    }
    if (model->rowCount() == 0)
        return false;
    const TExcelExportUi ui = TExcelExport::ui();
    if (model->rowCount() > TExcelExport::MaxDataRows)
        ui.information(ExcelTooManyRowsText);
    // Four digits with leading zeros: 42 proposes 门诊导出电子表_0042.XLS.
    const QString proposed = QStringLiteral("门诊导出电子表_%1.XLS")
                                 .arg(QRandomGenerator::global()->bounded(10000), 4, 10, QLatin1Char('0'));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString name = ui.askSaveFileName(ExcelDialogTitle, ExcelDialogFilter, folder, proposed);
    if (name.isEmpty())
        return false;
    // A name such as list becomes list.XLS; a suffix the user typed is kept, whatever it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".XLS");
    QString error;
    if (!TExcelExport::WriteModel(model, headlist, headers, kinds, name, error)) {
        ui.error(ExcelErrorText.arg(error));
        return false;
    }
    fullfilename = QFileInfo(name).absoluteFilePath();
    return true;
}
