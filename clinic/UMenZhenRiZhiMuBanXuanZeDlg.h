#pragma once
// "门诊日志模板选择": the user's own and shared log templates of one kind, with a preview of
// the selected one as the writer will fill it. Out (OK): val1 LIUSHUISN, val2 USERSN, val3 the
// trimmed MINGCHENG.

#include "widgets/UXuanZeChaXun.h"
#include "widgets/UXuanZeDlg.h"

class QPlainTextEdit;

class TMenZhenRiZhiMuBanXuanZeDlg : public TXuanZeDlg {
    Q_OBJECT
public:
    TMenZhenRiZhiMuBanXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, bool shifouzhongyi,
                                TzqkParam &ps);

    QPlainTextEdit *Preview() const { return Memo_YuLan; }

protected:
    void WriteChoice(const fb::DataSet &rows, int row) override;
    void CurrentRowChanged(int row) override;

private:
    const bool m_ShiFouZhongYi;
    TMenZhenRiZhiMuBanXuanZeChaXun m_query;
    QPlainTextEdit *Memo_YuLan = nullptr;
};
