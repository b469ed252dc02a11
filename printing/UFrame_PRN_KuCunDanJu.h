#pragma once
// The family of stock-document frames (receipt, issue, price change, stock-take, drug
// maintenance): a head row in FR_MT_A (the institution block, then the document's own fields)
// and one FR_MT_B row per document line, bound to F_A and F_B. Each frame names its fields and
// reads its document; the family fills, binds, prints and designs the same way.

#include "UFrame_PRN.h"

class TFrame_PRN_KuCunDanJu : public TFrame_PRN {
    Q_OBJECT
public:
    using TFrame_PRN::TFrame_PRN;

    bool SheJiDaYinMuBan(const TmyUserSecurityData *usd) override;

protected:
    // The document's head fields (after the institution block) and line fields, in alias order.
    // A field whose alias is null is filled but cannot be named by a template.
    virtual const QVector<TZiDuan> &TouZiDuan() const = 0;
    virtual const QVector<TZiDuan> &MingXiZiDuan() const = 0;
    // The dummy values of the design mode besides the institution name.
    virtual void SheJiMoNiZhi() {}

    void BangDingShuJuJi() override;
    void ChongJianBiaoGe();
    // Fills the head from `head` and one line per row of `lines` (plus what `extra` computes for
    // a row), then runs the shared print steps.
    bool TianChongBingDaYin(const TmyUserSecurityData *usd, const QHash<QString, QVariant> &head,
                            const fb::DataSet &lines,
                            const std::function<void(const fb::DataSet &, int, QHash<QString, QVariant> &)> &extra = {});
};
