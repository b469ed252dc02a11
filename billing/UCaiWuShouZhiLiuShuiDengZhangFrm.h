#pragma once
// "财务收支流水登账管护": the income and expense journals kept by hand. Entries are booked with a
// finance date, a subject, an amount and a remark, listed by finance date, voided once by the
// operator who booked them, and exported. TCaiWuShouZhiChaXun holds the queries, the totals
// (computed in the database) and the amount rule.

#include "core/Decimal.h"
#include "widgets/UChaXunChuangKouJiLei.h"

#include <optional>

class TMyDataModule;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLineEdit;
class QTabWidget;

class TCaiWuShouZhiChaXun {
public:
    enum class Zhang { ShouRu, ZhiChu };
    struct GuoLv {
        QDate from, to;
        QString mingcheng; // contained in the subject; empty = any
        int youxiao = 1;   // 0 all, 1 valid only, 2 void only
    };
    struct HeJi {
        qint64 shu = 0;
        Decimal jine;
    };

    explicit TCaiWuShouZhiChaXun(TMyDataModule &dm) : m_dm(dm) {}

    static TChaXunYuJu YuJu(Zhang z, const GuoLv &g);
    fb::DataSet LieBiao(Zhang z, const GuoLv &g) const;
    HeJi ZongJi(Zhang z, const GuoLv &g) const;
    static QString ZongJiWenBen(Zhang z, const HeJi &h);
    // The subject suggestions of a journal.
    static const QStringList &KeMu(Zhang z);
    // A booked amount: above 0 in cents, else nothing.
    static std::optional<Decimal> JinE(const QString &text);

private:
    TMyDataModule &m_dm;
};

class TCaiWuShouZhiLiuShuiDengZhangFrm : public TChaXunChuangKou {
    Q_OBJECT
public:
    using Zhang = TCaiWuShouZhiChaXun::Zhang;
    TCaiWuShouZhiLiuShuiDengZhangFrm(QWidget *Owner, TmyUserSecurityData &usd);

    void ChaXun(Zhang z);         // "收入查询" / "支出查询"
    void QieHuanDengZhang(Zhang z); // "收入登账" / "支出登账"
    void QueRenLuRu(Zhang z);     // "确认录入"
    void ZuoFei(Zhang z);         // "收入作废" / "支出作废"

    // One journal's page.
    struct Ye {
        TChaXunYe cha;
        QComboBox *ComboBox_MingCheng = nullptr; // "指定收入项目名称"
        QComboBox *ComboBox_YouXiao = nullptr;   // "有效标志"
        QPushButton *Button_DengZhang = nullptr, *Button_ZuoFei = nullptr;
        QGroupBox *Panel_DengZhang = nullptr;
        QDateTimeEdit *DateTime_CaiWu = nullptr; // "财务日期"
        QLineEdit *Edit_JinE = nullptr;
        QComboBox *ComboBox_XiangMu = nullptr;   // "项目名称"
        QLineEdit *Edit_BeiZhu = nullptr;
        QPushButton *Button_QueRen = nullptr, *Button_GuanBi = nullptr;
        bool open = false;
    };
    Ye YeMian[2];
    QTabWidget *Tabs = nullptr;

private:
    void buildPage(Zhang z);
    Ye &ye(Zhang z) { return YeMian[z == Zhang::ShouRu ? 0 : 1]; }
};
