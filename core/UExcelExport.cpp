#include "UExcelExport.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMutex>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>
#include <cstring>
#include <stdexcept>

const QString TzqkFunPack_Text::ExcelTooManyRowsText =
    QStringLiteral("由于数据量太多,Excel电子表格只能容纳最前面的65535条资料,之后的资料无法导出!");
const QString TzqkFunPack_Text::ExcelDialogTitle = QStringLiteral("设置导出Excel-97数据电子表格文件名称和位置");
const QString TzqkFunPack_Text::ExcelDialogFilter = QStringLiteral("Microsoft Excel-97电子表格文件 (*.XLS)");
const QString TzqkFunPack_Text::ExcelErrorText = QStringLiteral("将数据导出电子表发生错误,错误信息如下:\r\n%1");

// ---------------------------------------------------------------- records

namespace {

void put16(QByteArray &b, quint16 v)
{
    char le[2];
    qToLittleEndian(v, le);
    b.append(le, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char le[4];
    qToLittleEndian(v, le);
    b.append(le, 4);
}

QByteArray cellHead(quint16 row, quint16 col)
{
    QByteArray b;
    put16(b, row);
    put16(b, col);
    put16(b, 0); // format index
    return b;
}

// GBK bytes of the text, cut at a character boundary to what one record can hold.
QByteArray labelBytes(const QString &text)
{
    QByteArray bytes = TzqkFunPack_Text::_StrToAnsiBytes(text);
    if (bytes.size() <= TExcel97Writer::MaxTextBytes)
        return bytes;
    int cut = 0;
    for (int i = 0; i < bytes.size();) {
        const int len = static_cast<unsigned char>(bytes.at(i)) >= 0x80 ? 2 : 1;
        if (i + len > TExcel97Writer::MaxTextBytes)
            break;
        i += len;
        cut = i;
    }
    bytes.truncate(cut);
    return bytes;
}

} // namespace

void TExcel97Writer::writeRecord(quint16 number, const QByteArray &body)
{
    QByteArray rec;
    rec.reserve(4 + body.size());
    put16(rec, number);
    put16(rec, quint16(body.size()));
    rec.append(body);
    if (m_dev->write(rec) != rec.size())
        throw std::runtime_error(m_dev->errorString().toStdString());
}

void TExcel97Writer::writeBof()
{
    QByteArray b;
    put16(b, 0x0000);
    put16(b, 0x0010); // worksheet
    put16(b, 0x0000);
    put16(b, 0x0000);
    writeRecord(RecBof, b);
}

void TExcel97Writer::writeText(quint16 row, quint16 col, const QString &text)
{
    const QByteArray bytes = labelBytes(text);
    QByteArray b = cellHead(row, col);
    put16(b, quint16(bytes.size()));
    b.append(bytes);
    writeRecord(RecLabel, b);
}

void TExcel97Writer::writeInteger(quint16 row, quint16 col, qint64 value)
{
    if (value < MinRkInteger || value > MaxRkInteger) {
        writeNumber(row, col, double(value));
        return;
    }
    QByteArray b = cellHead(row, col);
    put32(b, quint32(qint32(value) * 4 + 2));
    writeRecord(RecRk, b);
}

void TExcel97Writer::writeNumber(quint16 row, quint16 col, double value)
{
    QByteArray b = cellHead(row, col);
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char le[8];
    qToLittleEndian(bits, le);
    b.append(le, 8);
    writeRecord(RecNumber, b);
}

void TExcel97Writer::writeEof()
{
    writeRecord(RecEof, QByteArray());
}

// ---------------------------------------------------------------- the seam

namespace {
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
        QMutexLocker lock(&g_uiMutex);
        ui = g_ui;
    }
    if (!ui.askSaveFileName)
        ui.askSaveFileName = [](const QString &title, const QString &filter, const QString &folder,
                                const QString &proposed) {
            return QFileDialog::getSaveFileName(nullptr, title, QDir(folder).filePath(proposed), filter);
        };
    if (!ui.information)
        ui.information = [](const QString &text) { QMessageBox::information(nullptr, QStringLiteral("提示"), text); };
    if (!ui.error)
        ui.error = [](const QString &text) { QMessageBox::critical(nullptr, QStringLiteral("错误"), text); };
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
        return v.metaType() == QMetaType::fromType<Decimal>() ? TExcelCellKind::Number : TExcelCellKind::Text;
    }
}

// The kind of a column: given, or from its first non-empty value.
TExcelCellKind columnKind(const QAbstractItemModel *model, int col, int rows, const QList<TExcelCellKind> &kinds)
{
    if (col < kinds.size() && kinds.at(col) != TExcelCellKind::Auto)
        return kinds.at(col);
    for (int r = 0; r < rows; ++r) {
        const QVariant v = model->data(model->index(r, col), Qt::EditRole);
        if (v.isValid() && !v.isNull())
            return kindOfValue(v);
    }
    return TExcelCellKind::Text;
}

void writeCell(TExcel97Writer &w, quint16 row, quint16 outCol, const QAbstractItemModel *model, int col,
               TExcelCellKind kind)
{
    const QModelIndex idx = model->index(row - 1, col);
    const QVariant v = model->data(idx, Qt::EditRole);
    const bool isNull = !v.isValid() || v.isNull();
    switch (kind) {
    case TExcelCellKind::Integer: {
        if (isNull) {
            w.writeInteger(row, outCol, 0);
        } else if (v.metaType().id() == QMetaType::ULongLong && v.toULongLong() > quint64(INT64_MAX)) {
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
        w.writeText(row, outCol, !isNull && v.toBool() ? QStringLiteral("是") : QStringLiteral("否"));
        break;
    default:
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
    for (int col : headlist)
        if (col < 0 || col >= columns) {
            errorText = QStringLiteral("导出的列序号%1不存在").arg(col);
            return false;
        }
    if (headlist.size() > 0xFFFF) {
        errorText = QStringLiteral("导出的列太多");
        return false;
    }
    const int rows = qMin(model->rowCount(), MaxDataRows);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        errorText = file.errorString();
        return false;
    }
    try {
        TExcel97Writer w(&file);
        w.writeBof();
        QList<TExcelCellKind> colKinds;
        for (int i = 0; i < headlist.size(); ++i) {
            const int col = headlist.at(i);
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
    if (!file.commit()) {
        errorText = file.errorString();
        return false;
    }
    return true;
}

bool TzqkFunPack_Text::ExportGridToExcel(QAbstractItemModel *model, const QList<int> &headlist, QString &fullfilename,
                                         const QStringList &headers, const QList<TExcelCellKind> &kinds)
{
    fullfilename.clear();
    if (!model || headlist.isEmpty() || model->columnCount() == 0)
        return false;
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    if (model->rowCount() == 0)
        return false;
    const TExcelExportUi ui = TExcelExport::ui();
    if (model->rowCount() > TExcelExport::MaxDataRows)
        ui.information(ExcelTooManyRowsText);
    const QString proposed = QStringLiteral("门诊导出电子表_%1.XLS")
                                 .arg(QRandomGenerator::global()->bounded(10000), 4, 10, QLatin1Char('0'));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString name = ui.askSaveFileName(ExcelDialogTitle, ExcelDialogFilter, folder, proposed);
    if (name.isEmpty())
        return false;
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
