#pragma once
// "打印样式模板管护": the stored print templates per document category - import, export,
// delete, preferred, enabled or disabled, assigned printer. Writes go through the data
// module's template operations only.

#include "core/UGlo_ChuangKouJiLei.h"
#include "data/fb/DataSet.h"

class QComboBox;
class QMenu;
class QPushButton;
class QTableWidget;
class TmyUserSecurityData;

class TDaYinMuBanGuanLiFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TDaYinMuBanGuanLiFrm(QWidget *Owner, const TmyUserSecurityData *usd);

    QComboBox *ComboBox_FenLei = nullptr;
    QTableWidget *StringGrid_NeiRong = nullptr;
    QPushButton *Button_Exit = nullptr;
    QPushButton *Button_DaYin = nullptr;
    QPushButton *CornerButton_ExportToXls = nullptr; // "导出Excel表": the template list

    // The rows shown (FDQuery_MuBan), in name order.
    const fb::DataSet &MuBan() const { return m_rows; }
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // The text of the printer column for a stored printer name.
    static QString DaYinJiXianShi(const QString &stored);

    // The commands; the file and name dialogs stay in the slots that call these.
    void DaoRuMuBan(const QString &fileName, const QString &name);
    bool DaoChuMuBan(const QString &fileName);
    void SheZhiShouXuan();
    void SheZhiKeYong();
    void ShanChuMuBan();
    void SheZhiDaYinJi(const QString &printerName);
    // The printer submenu as it is built when the context menu opens.
    void JianLiDaYinJiCaiDan(QMenu *submenu);

private:
    void openQuery(qint64 keepId = -1);
    bool haveRow() const;
    QVariant cur(const char *field) const;
    bool xiuGai(const QString &printer, bool preferred, bool locked);
    void onImport();
    void onExport();
    void showMenu(const QPoint &pos);

    const TmyUserSecurityData *m_pUSD;
    fb::DataSet m_rows;
};
