#pragma once
// The template chooser "打印样式模板选择": the category's released, enabled templates by name.

#include "core/UGlo_ChuangKouJiLei.h"

class QTableWidget;
class TmyUserSecurityData;
class TzqkParam;

class TDaYinMuBanXuanZeDlg : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    TDaYinMuBanXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, const QString &fenlei, QByteArray &ms,
                         TzqkParam &param);

    QTableWidget *Grid() const { return m_grid; }
    // "确定": takes the selected row; nothing on an empty list.
    void QueDing();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QByteArray &m_ms;
    TzqkParam &m_param;
    QTableWidget *m_grid = nullptr;
    QList<qint64> m_ids;
    QStringList m_printers;
};
