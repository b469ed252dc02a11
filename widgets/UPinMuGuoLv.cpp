/*
 * Keeps an item number and the text of a read-only field in step, with -1 standing for no item.
 * XuanZe takes an item from the picker and SheZhi takes one from code; both fall back to QuanBu,
 * and only a successful pick emits the signal.
 */
#include "UPinMuGuoLv.h"

#include "data/UF3MLBianJi.h"
#include "core/UGlobalDefine.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TPinMuGuoLv::TPinMuGuoLv(QWidget *parent, const TmyUserSecurityData *usd, bool kuCunOnly)
    : QWidget(parent), m_usd(usd), m_kuCunOnly(kuCunOnly)
{
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    Edit = new QLineEdit(this);
    Edit->setReadOnly(true);
    Button = new QPushButton(QStringLiteral("选择"), this);
    h->addWidget(Edit, 1);
    h->addWidget(Button);
    connect(Button, &QPushButton::clicked, this, &TPinMuGuoLv::XuanZe);
    QuanBu();
}

void TPinMuGuoLv::QuanBu()
{
    m_mlsn = -1;
    Edit->setText(m_weiXuan);
}

// A chosen item stays on display; the new text then waits for the next QuanBu.
void TPinMuGuoLv::SheZhiWeiXuanWenBen(const QString &text, const QString &prompt)
{
    m_weiXuan = text;
    Edit->setPlaceholderText(prompt);
    if (m_mlsn <= 0)
        QuanBu();
}

void TPinMuGuoLv::SheZhi(qint64 mlsn, const QString &mc)
{
    if (mlsn <= 0)
        return QuanBu();
    m_mlsn = mlsn;
    Edit->setText(mc.trimmed());
}

// The parameter set carries the request in and the answer out: val1 returns as the item number,
// val2 as its text and val5 as its category. A cancelled or refused pick also clears an earlier
// choice.
void TPinMuGuoLv::XuanZe()
{
    TzqkParam ps;
    ps.val1 = TValue(QStringLiteral("选择品目"));
    ps.val2 = TValue(m_tingYong); // withdrawn items only where asked for
    ps.val3 = TValue(QString());
    if (TMyDataModule::Show3MXXListBox(window(), m_usd, ps) != 1) {
        QuanBu();
        return;
    }
    if (m_kuCunOnly && !TF3MLBianJi::ShiKuCunLeiBie(ps.val5.asString())) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("只能选择  西药,草药,成药,卫材 四个类别项目进行查询!"));
        QuanBu();
        return;
    }
    m_mlsn = ps.val1.asInt64();
    Edit->setText(ps.val2.asString().trimmed());
    emit XuanDingPinMu();
}
