/*
 * Records temperature and humidity checks of a place on one tab, and lists and cancels them on the
 * other. Typed readings go through DuShu, which tells an empty box from a malformed number; the
 * morning pair must be present, while the other readings may be null. A confirmed entry takes its
 * record number from a sequence and is then inserted through the data module. The query tab reads
 * the records back for a range of dates, and a cancellation refers to the record number of the
 * selected row. After a cancellation attempt the list is queried again, so it shows the current
 * state.
 */
#include "UChangDiWenShiDuJainCe.h"

#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Registers.h"
#include "widgets/URiQiFanWei.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Makes an edit for one reading, where `fuShu` permits a minus sign. The validator only limits the
// characters, so "1..2" or "12." can still be typed; DuShu decides on saving whether the text is a
// number.
QLineEdit *reading(QWidget *parent, bool fuShu)
{
    auto *e = new QLineEdit(parent);
    // four characters of digits and a point; a temperature may also carry a minus sign
    e->setMaxLength(fuShu ? 5 : 4);
    // The pattern holds an unsigned temperature to four characters although the length limit is
    // five: "-12.5" fits, "12.34" does not. The edit owns the validator.
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(fuShu ? QStringLiteral("-?[0-9.]{0,4}") : QStringLiteral("[0-9.]{0,4}")), e));
    e->setMaximumWidth(80);
    return e;
}

// The first entry is empty and stands for no measure taken. Saving relies on this when it resets
// the boxes to index 0. The box is editable, so other wording can be typed.
QComboBox *measures(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setEditable(true);
    c->addItems({QString(), "调整空调、加湿器", "检修或更换设备", "控制进出环境", "安装除湿设备", "增加通风设备",
                 "保持清洁和通风"});
    c->setMinimumWidth(200);
    return c;
}

} // namespace

// An empty result has two meanings, told apart by `cuoWu`: false for a blank text, true for a text
// that is no number. The pointer may be null when the caller does not need the difference. With
// `fuShu`, "-3.5" is a value; without it, the same text is an error.
std::optional<Decimal> TChangDiWenShiDuJainCe::DuShu(const QString &typed, bool fuShu, bool *cuoWu)
{
    if (cuoWu)
        *cuoWu = false;
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Digits are required on both sides of a point, so "5." and ".5" are refused. The patterns are
    // static and so are built only once.
    static const QRegularExpression withSign(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    static const QRegularExpression noSign(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    if (!(fuShu ? withSign : noSign).match(t).hasMatch()) {
        if (cuoWu)
            *cuoWu = true;
        return std::nullopt;
    }
    const std::optional<Decimal> d = Decimal::parse(t);
    // A text can fit the pattern and still be refused by the parser; that counts as a wrong number
    // too, not as a missing one.
    if (!d && cuoWu)
        *cuoWu = true;
    return d;
}

// Lists the records between the two dates. `cheXiao` is compared with the captions of the query
// tab's choice box, so the texts must stay the same in both places; any other value, such as
// "(全部)", applies no filter.
fb::DataSet TChangDiWenShiDuJainCe::ChaXun(TMyDataModule &dm, const QDate &from, const QDate &to,
                                          const QString &cheXiao)
{
    // The user table is joined twice, for the person who measured and for the one who cancelled.
    // Both are left joins, so a record without a canceller still appears. The two aliases are the
    // names by which the grid and the cancel question find these columns.
    TChaXunYuJu q(QStringLiteral("SELECT A.*, B.USERNAME AS CAOZUOYUANMINGCHENG, C.USERNAME AS CHEXIAOZHEMINGCHENG"
                                 " FROM G_KC_KFJC A LEFT JOIN G_AE01_A1 B ON A.CAOZUOYUANSN = B.USERSN"
                                 " LEFT JOIN G_AE01_A1 C ON A.CHEXIAOZHESN = C.USERSN"
                                 " WHERE A.JIANCESHIJIAN >= :SQLDt1 AND A.JIANCESHIJIAN <= :SQLDt2"));
    q.ChongZhi();
    if (cheXiao == QStringLiteral("是"))
        q.TianJia(QStringLiteral(" AND A.SHIFOUCHEXIAO "));
    else if (cheXiao == QStringLiteral("否"))
        q.TianJia(QStringLiteral(" AND ( NOT A.SHIFOUCHEXIAO )"));
    // The order has to be appended after the optional filter. Entries are stored at midnight, so
    // those of one day tie on the time, and the record number puts them in a fixed order.
    q.TianJia(QStringLiteral(" ORDER BY A.JIANCESHIJIAN ASC, A.MINGXIJILUHAO ASC"));
    q.SheRiQi(from, to);
    return q.ZhiXing(dm);
}

TChangDiWenShiDuJainCe::TChangDiWenShiDuJainCe(QWidget *Owner, TmyUserSecurityData &usd)
    : TChaXunChuangKou(Owner, usd, QStringLiteral("场地温湿度监测"))
{
    Tabs = new QTabWidget(this);
    ZhuBuJu()->addWidget(Tabs, 1);

    auto *entry = new QWidget(Tabs);
    auto *ev = new QVBoxLayout(entry);
    auto *head = new QGridLayout;
    DateEdit_JianCe = new QDateEdit(TRiQiFanWei::serverToday(), entry);
    DateEdit_JianCe->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit_JianCe->setCalendarPopup(true);
    ComboBox_CaoZuoYuan = new QComboBox(entry);
    ComboBox_CaoZuoYuan->setMinimumWidth(220);
    ComboBox_ChangDi = new QComboBox(entry);
    ComboBox_ChangDi->setEditable(true);
    ComboBox_ChangDi->addItems({"常温区", "阴凉区", "冷藏区"});
    Edit_BiaoBianHao = new QLineEdit(entry);
    head->addWidget(new QLabel(QStringLiteral("监测日期"), entry), 0, 0);
    head->addWidget(DateEdit_JianCe, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("监测人"), entry), 0, 2);
    head->addWidget(ComboBox_CaoZuoYuan, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("监测场地"), entry), 1, 0);
    head->addWidget(ComboBox_ChangDi, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("温湿度表编号"), entry), 1, 2);
    head->addWidget(Edit_BiaoBianHao, 1, 3);
    head->setColumnStretch(3, 1);
    ev->addLayout(head);

    // Builds one half-day group and stores its controls in the members passed by reference, so
    // both halves get the same layout. Temperatures are made with a sign and humidities without;
    // the DuShu calls on saving must use the same flags.
    auto half = [&](const QString &title, QLineEdit *&w1, QLineEdit *&s1, QComboBox *&cs, QLineEdit *&w2,
                    QLineEdit *&s2) {
        auto *box = new QGroupBox(title, entry);
        auto *g = new QGridLayout(box);
        w1 = reading(box, true);
        s1 = reading(box, false);
        cs = measures(box);
        w2 = reading(box, true);
        s2 = reading(box, false);
        g->addWidget(new QLabel(QStringLiteral("温度(℃)"), box), 0, 0);
        g->addWidget(w1, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("湿度(%)"), box), 0, 2);
        g->addWidget(s1, 0, 3);
        g->addWidget(new QLabel(QStringLiteral("超标后处置措施"), box), 0, 4);
        g->addWidget(cs, 0, 5);
        g->addWidget(new QLabel(QStringLiteral("处置后温度"), box), 0, 6);
        g->addWidget(w2, 0, 7);
        g->addWidget(new QLabel(QStringLiteral("处置后湿度"), box), 0, 8);
        g->addWidget(s2, 0, 9);
        g->setColumnStretch(5, 1);
        ev->addWidget(box);
    };
    half(QStringLiteral("上午监测情况"), Edit_SW_WenDu1, Edit_SW_ShiDu1, ComboBox_SW_CuoShi, Edit_SW_WenDu2,
         Edit_SW_ShiDu2);
    half(QStringLiteral("下午监测情况"), Edit_XW_WenDu1, Edit_XW_ShiDu1, ComboBox_XW_CuoShi, Edit_XW_WenDu2,
         Edit_XW_ShiDu2);
    auto *tail = new QHBoxLayout;
    tail->addWidget(new QLabel(QStringLiteral("监测备注信息"), entry));
    Edit_BZXX = new QLineEdit(entry);
    tail->addWidget(Edit_BZXX, 1);
    Button_NaRuDengJi = new QPushButton(QStringLiteral("确认录入"), entry);
    tail->addWidget(Button_NaRuDengJi);
    ev->addLayout(tail);
    ev->addStretch(1);
    Tabs->addTab(entry, QStringLiteral("温湿度监测登记"));
    DengJiGongJu::HuiCheXiaYiGe(this, {ComboBox_CaoZuoYuan, ComboBox_ChangDi, Edit_BiaoBianHao, Edit_SW_WenDu1,
                                       Edit_SW_ShiDu1, ComboBox_SW_CuoShi, Edit_SW_WenDu2, Edit_SW_ShiDu2,
                                       Edit_XW_WenDu1, Edit_XW_ShiDu1, ComboBox_XW_CuoShi, Edit_XW_WenDu2,
                                       Edit_XW_ShiDu2, Edit_BZXX});
    connect(Button_NaRuDengJi, &QPushButton::clicked, this, &TChangDiWenShiDuJainCe::Button_NaRuDengJiClick);

    auto *query = new QWidget(Tabs);
    auto *qv = new QVBoxLayout(query);
    // This comes before the other lines of the tab, which use the page's bar, its query button and
    // its choice boxes.
    Page.build(query, qv, &m_pUSD, QStringLiteral("监测起始日期"), QStringLiteral("监测截至日期"),
               QStringLiteral("执行查询"), QStringLiteral("StringGrid_ChaXun"), QStringLiteral("CHANGDI"));
    ComboBox_ShiFouCheXiao = Page.TianJiaXuanXiang(QStringLiteral("指定单据是否撤销"),
                                                   {QStringLiteral("(全部)"), QStringLiteral("是"), QStringLiteral("否")});
    // The list starts with records that are not cancelled, so a record cancelled under this
    // setting disappears at the next refresh.
    ComboBox_ShiFouCheXiao->setCurrentText(QStringLiteral("否"));
    Button_RuKuDanGuanHu = new QPushButton(QStringLiteral("单个撤销登记"), query);
    Page.bar->addWidget(Button_RuKuDanGuanHu);
    Tabs->addTab(query, QStringLiteral("温湿度监测查询"));
    connect(Page.Button_ChaXun, &QPushButton::clicked, this, &TChangDiWenShiDuJainCe::Button_ChaXunClick);
    connect(Button_RuKuDanGuanHu, &QPushButton::clicked, this, &TChangDiWenShiDuJainCe::Button_RuKuDanGuanHuClick);

    // If the operators cannot be loaded, the window still opens and its query tab can be used.
    // Saving is refused as long as no operator is selected.
    try {
        DengJiGongJu::TianCaoZuoYuan(ComboBox_CaoZuoYuan,
                                     ChaXunGongJu::CaoZuoYuanLieBiao(*MyDataModule(),
                                                                     ChaXunGongJu::CaoZuoYuanGeShi::MingKuoHaoId));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    WanCheng();
}

// Checks the place, the morning readings and the operator in that order, and stops at the first
// problem with its field marked. The database is not written before the user confirms.
void TChangDiWenShiDuJainCe::Button_NaRuDengJiClick()
{
    const QString changdi = ComboBox_ChangDi->currentText().trimmed();
    if (changdi.isEmpty()) {
        DengJiGongJu::BiaoJi(this, ComboBox_ChangDi, QStringLiteral("必须录入监测场地!"));
        return;
    }
    // the morning pair is required, and a value that is no number is refused where it was typed
    struct Required {
        QLineEdit *edit;
        bool fuShu;
        QString missing, wrong;
    };
    const Required required[] = {
        {Edit_SW_WenDu1, true, QStringLiteral("必须录入上午监测温度值!"), QStringLiteral("上午监测温度值不是数字,请重新录入!")},
        {Edit_SW_ShiDu1, false, QStringLiteral("必须录入上午监测湿度值!"), QStringLiteral("上午监测湿度值不是数字,请重新录入!")}};
    Decimal values[2];
    // values[0] becomes the temperature and values[1] the humidity, following the order of the
    // table above.
    for (int i = 0; i < 2; ++i) {
        bool wrong = false;
        const std::optional<Decimal> d = DuShu(required[i].edit->text(), required[i].fuShu, &wrong);
        // `wrong` picks the message: an empty box is reported as missing, "1..2" as not a number.
        if (!d) {
            DengJiGongJu::BiaoJi(this, required[i].edit, wrong ? required[i].wrong : required[i].missing);
            return;
        }
        values[i] = *d;
    }
    const qint64 czy = DengJiGongJu::XuanZhongId(ComboBox_CaoZuoYuan);
    // A negative id means that no operator is selected.
    if (czy < 0) {
        DengJiGongJu::BiaoJi(this, ComboBox_CaoZuoYuan, QStringLiteral("没有可选的监测人,不能录入"));
        return;
    }
    _ChangDiWenDuShiDuJianCe r;
    // Only the day is recorded, with the time set to midnight. The query's date format and its
    // second sort key fit this.
    r.JIANCESHIJIAN = QDateTime(DateEdit_JianCe->date(), QTime(0, 0));
    r.CAOZUOYUANSN = czy;
    r.CHANGDI = changdi;
    r.WENSHIDUBIAOBIANHAO = Edit_BiaoBianHao->text().trimmed();
    r.SHANGWU_WENDU_1 = values[0];
    r.SHANGWU_SHIDU_1 = values[1];
    r.SHANGWU_CHULICUOSHI = ComboBox_SW_CuoShi->currentText().trimmed();
    // an optional reading left empty, or not a number, is no reading (NULL)
    r.SHANGWU_WENDU_2 = DuShu(Edit_SW_WenDu2->text(), true);
    r.SHANGWU_SHIDU_2 = DuShu(Edit_SW_ShiDu2->text(), false);
    r.XIAWU_WENDU_1 = DuShu(Edit_XW_WenDu1->text(), true);
    r.XIAWU_SHIDU_1 = DuShu(Edit_XW_ShiDu1->text(), false);
    r.XIAWU_CHULICUOSHI = ComboBox_XW_CuoShi->currentText().trimmed();
    r.XIAWU_WENDU_2 = DuShu(Edit_XW_WenDu2->text(), true);
    r.XIAWU_SHIDU_2 = DuShu(Edit_XW_ShiDu2->text(), false);
    r.BZXX = Edit_BZXX->text().trimmed();
    // Both values are filled in by a single arg call, so a place name that itself contains "%1" is
    // shown as typed.
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认录入该温湿度监测信息吗?\r\n监测时间:%1    监测场地:%2")
                                            .arg(DateEdit_JianCe->date().toString(QStringLiteral("yyyy-MM-dd")), changdi))
        != TzqkFunPack::mrYes)
        return;
    bool ok = false;
    try {
        // The number is drawn only after the confirmation, so a declined entry uses none. If the
        // insert then fails, that number is not reused: the next attempt draws another.
        r.MINGXIJILUHAO = MyDataModule()->DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
        ok = MyDataModule()->WenShiDuJianCe_ZengJia(m_pUSD, r);
    } catch (const std::exception &) {
        ok = false;
    }
    if (!ok) {
        // A false result and an exception end here alike. The typed values stay in the form, so
        // the user can try again.
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作失败!"));
        return;
    }
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    // operator, date and meter number stay for the next check
    ComboBox_ChangDi->setEditText(QString());
    // The place was emptied just above, so the next save is refused until one is entered; this
    // keeps a second check from being booked on the previous place by oversight.
    for (QLineEdit *e : {Edit_SW_WenDu1, Edit_SW_ShiDu1, Edit_SW_WenDu2, Edit_SW_ShiDu2, Edit_XW_WenDu1,
                         Edit_XW_ShiDu1, Edit_XW_WenDu2, Edit_XW_ShiDu2, Edit_BZXX})
        e->clear();
    ComboBox_SW_CuoShi->setCurrentIndex(0);
    ComboBox_XW_CuoShi->setCurrentIndex(0);
}

// Also called after a cancellation, when it repeats the query with the dates and filter now on the
// page. The field names below must match the columns and aliases that ChaXun selects.
void TChangDiWenShiDuJainCe::Button_ChaXunClick()
{
    const QDate from = Page.DateEdit_Dt1->date();
    const QDate to = Page.DateEdit_Dt2->date();
    const QString cheXiao = ComboBox_ShiFouCheXiao->currentText();
    Page.ZhiXing([&] { return ChaXun(*MyDataModule(), from, to, cheXiao); },
                 {{"SHIFOUCHEXIAO", "撤销"},
                  {"MINGXIJILUHAO", "流水号"},
                  {"CAOZUOYUANMINGCHENG", "监测人"},
                  {"JIANCESHIJIAN", "监测时间"},
                  {"CHANGDI", "监测场地"},
                  {"WENSHIDUBIAOBIANHAO", "温湿度表编号"},
                  {"SHANGWU_WENDU_1", "上午温度"},
                  {"SHANGWU_SHIDU_1", "上午湿度"},
                  {"SHANGWU_CHULICUOSHI", "超标后上午处置"},
                  {"SHANGWU_WENDU_2", "上午处置后温度"},
                  {"SHANGWU_SHIDU_2", "上午处置后湿度"},
                  {"XIAWU_WENDU_1", "下午温度"},
                  {"XIAWU_SHIDU_1", "下午湿度"},
                  {"XIAWU_CHULICUOSHI", "超标后下午处置"},
                  {"XIAWU_WENDU_2", "下午处置后温度"},
                  {"XIAWU_SHIDU_2", "下午处置后湿度"},
                  {"BZXX", "备注信息"},
                  {"CHEXIAOSHIJIAN", "撤销时间"},
                  {"CHEXIAOZHEMINGCHENG", "撤销者"},
                  {"CHEXIAO_BZXX", "撤销备注信息"}},
                 {{QStringLiteral("JIANCESHIJIAN"), QStringLiteral("yyyy-MM-dd")}});
}

// Cancels the selected record after asking for an optional note and a confirmation. Without a
// selected row it does nothing.
void TChangDiWenShiDuJainCe::Button_RuKuDanGuanHuClick()
{
    const int r = Page.Grid.currentRow();
    if (r < 0)
        return;
    const fb::DataSet &ds = Page.ShuJu();
    const QString already = QStringLiteral("这个温湿度监测登记已经撤销了,不能重复撤销!");
    // This looks at the row as it was last fetched, which spares the user the questions for a
    // record already shown as cancelled. A cancellation made elsewhere since then is found only
    // after the attempt.
    if (ds.value(r, QStringLiteral("SHIFOUCHEXIAO")).toBool()) {
        TzqkFunPack::MessageBox_Information(already);
        return;
    }
    TzqkParam note;
    // Closing the input box ends the action, whereas confirming it with an empty note goes on.
    if (TzqkFunPack::DoInputBox(eIT_Text, TValue(QString()), TValue(), QStringLiteral("输入撤销备注信息(可选)"), note)
        != TzqkFunPack::mrOk)
        return;
    const QString bzxx = note.val1.asString().trimmed();
    const QString q =
        QStringLiteral("确认要撤销该温湿度监测登记吗?\r\n\r\n监测场地：%1\r\n\r\n监测人:%2\r\n监测时间: %3\r\n撤销备注:%4")
            .arg(Page.Grid.text(r, "CHANGDI"), Page.Grid.text(r, "CAOZUOYUANMINGCHENG"),
                 ds.value(r, QStringLiteral("JIANCESHIJIAN")).toDateTime().toString(QStringLiteral("yyyy-MM-dd")),
                 bzxx);
    if (TzqkFunPack::MessageBox_Confirm(q) != TzqkFunPack::mrYes)
        return;
    // The id is taken before the refresh, because afterwards row r may be a different record or no
    // longer exist.
    const qint64 id = ds.value(r, QStringLiteral("MINGXIJILUHAO")).toLongLong();
    if (MyDataModule()->WenShiDuJianCe_CheXiao(m_pUSD, bzxx, id)) {
        Button_ChaXunClick();
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
        return;
    }
    // cancelled meanwhile at another workstation: say so rather than report a success
    Button_ChaXunClick();
    try {
        // The state is read by id and not from the refreshed list, where the filter may have
        // removed the record. If the record is gone, is not cancelled or cannot be read, the
        // general failure message below is shown.
        const fb::DataSet now = MyDataModule()->Query(
            QStringLiteral("SELECT SHIFOUCHEXIAO FROM G_KC_KFJC WHERE MINGXIJILUHAO = :ID"), {{QStringLiteral("ID"), id}});
        if (now.rowCount() > 0 && now.value(0, 0).toBool()) {
            TzqkFunPack::MessageBox_Information(already);
            return;
        }
    } catch (const std::exception &) {
    }
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作失败!"));
}
