#pragma once
// Any picture with a title and a signature line ("通用图片打印"): report cards, reaction
// reports and attachments print their pictures through it. No database read but the
// institution's name.

#include "UFrame_PRN.h"

class TFrame_PRN_TuPianDaYin : public TFrame_PRN {
    Q_OBJECT
public:
    explicit TFrame_PRN_TuPianDaYin(QWidget *owner = nullptr);

    // The key is not used (callers pass -1). ext_val: [0] the title, [1] the signature line
    // (texts), [2] the picture as a QImage record (TValue::fromRecord; empty: no picture). A
    // missing extra or a picture of another kind raises TValueCastError.
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;
    bool SheJiDaYinMuBan(const TmyUserSecurityData *usd) override;

protected:
    QString DaYinLeiBie() const override;
    void BangDingShuJuJi() override;

private:
    void ChongJianBiaoGe();
};
