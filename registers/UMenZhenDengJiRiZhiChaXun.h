#pragma once
// "门诊登记日志查询": the outpatient logs of a period with the patient's base data, for the
// register questions (how many visits, how many in Chinese and in Western medicine, which logs
// are unsigned), the reprint of one log, the register print of the listed rows and export.
// It only reads.

#include "widgets/UChaXunChuangKouJiLei.h"

class TMyDataModule;
class QComboBox;
class QMenu;

// The filters of one run.
struct TMenZhenRiZhiTiaoJian {
    QDate from, to;
    qint64 yisheng = -1;  // writer, -1 = all
    qint64 bingren = -1;  // patient, -1 = all
    QString leixing;      // visit type, empty = all
    int shenqian = 0;     // 0 all, 1 signed, 2 unsigned
};

class TMenZhenDengJiRiZhiChaXun {
public:
    // The base query: logs not parked as backlog items, of the visit-time range, every column
    // the register print reads.
    static QString JiChuWenBen();
    // The list shows at most this many logs, the latest first: each carries seven long texts,
    // and a month of a busy clinic fits.
    static constexpr int ShangXian = 5000;
    // The conditions alone (on alias A into "!TiaoJian", with the date pair), then with the cap.
    static void TiaoJian(TChaXunYuJu &q, const TMenZhenRiZhiTiaoJian &t);
    static void GouZao(TChaXunYuJu &q, const TMenZhenRiZhiTiaoJian &t);
    // The logs, the latest visit first, at most ShangXian, with the shown texts NIANLING (age at the
    // visit), TIWEN_XS and FENLEI_XS ("中"/"西").
    static fb::DataSet ChaXun(TMyDataModule &dm, const TMenZhenRiZhiTiaoJian &t);
    // The same statement prepared for a list that streams; XianShiLie fills its shown texts
    // per fetched piece.
    static std::unique_ptr<fb::Statement> LieBiao(TMyDataModule &dm, const TMenZhenRiZhiTiaoJian &t);
    // Adds (or fills) NIANLING, TIWEN_XS and FENLEI_XS for the rows of `ds`.
    static void XianShiLie(fb::DataSet &ds);
    // "共计 %d 人次(其中中医%d人次,西医%d人次)" over all rows.
    static QString ZongJi(const fb::DataSet &ds);
    static QString ZongJiWenBen(qint64 renci, qint64 zhongyi);
    // The same over every log of the conditions, counted by the server, with the note that the
    // list is cut when there are more than ShangXian.
    static QString ZongJi(TMyDataModule &dm, const TMenZhenRiZhiTiaoJian &t);
    // One decimal; empty when never measured (NULL) or below 0.
    static QString TiWenWenBen(const QVariant &v);
};

class TMenZhenDengJiRiZhiChaXunFrm : public TChaXunChuangKou {
    Q_OBJECT
public:
    TMenZhenDengJiRiZhiChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd);

    static const QStringList &MenZhenLeiXing();

    void Button_ChaXunClick();                  // "执行查询"
    void CornerButton_ZhiDingYiShengClick();    // doctor "选择": the operator menu
    void CornerButton_ZhiDingJiaoFeiRenClick(); // patient "选择"
    void Button_DaYinClick();                   // "打印": the print menu
    void MenuItem1Click();                      // reprint the current log
    void MenuItem4Click();                      // the listed rows as the register
    void MenuItem5Click();                      // design the register template

    TChaXunYe Page;
    TXuanZeBianJi *Edit_YiShengXinXi = nullptr;
    TXuanZeBianJi *Edit_BingRenXingMing = nullptr;
    QComboBox *ComboBox_MenZhenLeiXing = nullptr;
    QComboBox *ComboBox_ShiFouShenQian = nullptr;
    QPushButton *Button_DaYin = nullptr;
    QMenu *PopupMenu_DaYin = nullptr;

private:
    TMenZhenRiZhiTiaoJian tiaoJian() const;
};
