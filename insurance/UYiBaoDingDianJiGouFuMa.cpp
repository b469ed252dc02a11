/*
 * Runs the dialog where a clinic enters its insurance interface settings and the platform codes of
 * its staff and departments. The constructor builds the tabs and then fills them from the shared
 * institution row, this workstation's settings and three grids. Staff and department edits are
 * written back when the selected row changes; the remaining settings are written by BaoCunPeiZhi,
 * which runs when the dialog ends and before the interface test. The fields under a grid belong to
 * the record whose key is in m_shownUser or m_shownDept, so key and fields have to change
 * together. Uploading or withdrawing a department sends one gateway transaction and then sets the
 * local flag.
 */
#include "UYiBaoDingDianJiGouFuMa.h"

#include "insurance/gateway/UYBJK_HangMiWen.h"
#include "UYiBaoMenZhenJieSuan.h"
#include "core/UGridColumns.h"
#include "core/URightsCatalogue.h"
#include "core/UIniCfgDataModule.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "data/UMainDataModule_YiBaoPeiZhi.h"
#include "data/UMainDataModule_YiBaoXuanZe.h"
#include "data/fb/DataSetModel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Shared row: column, width, label.
const QList<std::tuple<const char *, int, const char *>> kJiGou = {
    {"YBJK_JIEKOUDIZHI", 300, "医保接口地址(医保发布)"},
    {"YBJK_JIESHOUFANGXITONGDAIMA", 50, "接收方(医保局端)系统代码"},
    {"YBJK_JIEKOUBANBENHAO", 50, "接口版本号(医保指定)"},
    {"YBJK_JIUYIDIYIBAOQUHUA", 50, "本地(就医地)医保区划代码"},
    {"YBJK_APP_ID", 250, "本软件使用接口的渠道ID"},
    {"YBJK_BIND_MACADDR", 50, "医保绑定MAC地址:"},
    {"YBJK_BIND_IPADDR", 200, "医保绑定IP地址"},
    {"YBJK_JIGOUBIANMA", 100, "医保定点机构编码(医保核发)"},
    {"YBJK_DINGDIANJIGOUMINGCHENG", 100, "医保定点机构名称(医保核发)"},
    {"YBJK_YIBAOJINGBANRENBIANHAO", 50, "医保经办人编号(医保核准)"},
    {"YBJK_YIBAOJINGBANRENXINGMING", 50, "医保经办人姓名(医保核准)"},
};
// Settings of this workstation, keyed by the numbers YBJK_BenDiPeiZhi defines. Unlike the shared
// fields, which are loaded and saved by looping over their map, each of these keys is named one by
// one in load and BaoCunPeiZhi. A new entry therefore needs a line in both, and removing one
// leaves them calling through a null field pointer.
const QList<std::pair<int, const char *>> kBenJi = {
    {YBJK_BenDiPeiZhi::AK, "医保应用标识(AK 医保核发)"},
    {YBJK_BenDiPeiZhi::SK, "医保应用密匙(SK 医保核发)"},
    {YBJK_BenDiPeiZhi::ApiVersion, "医保网关请求头(版本号)定义API_VERSION"},
    {YBJK_BenDiPeiZhi::DuKaDll, "读卡器DLL文件位置(没有路径则默认软件文件夹)"},
    {YBJK_BenDiPeiZhi::DuKaChuShiHuaDiZhi, "读卡器API医保初始化动态库地址"},
    {YBJK_BenDiPeiZhi::DuKaShiYongDiQu, "读卡器使用地区"},
    {YBJK_BenDiPeiZhi::DianZiPingZhengJieMa, "电子凭证解码地址"},
};
// Staff fields, keyed by database column. The same name is the key in UserEdits, the column
// showUser reads and the key saveUser writes, so a new entry must also be added to the SELECT in
// openUsers. The order here is the order on the page, four to a row.
const QList<std::pair<const char *, const char *>> kUserEdits = {
    {"YBJK_YISHIBIANMA", "医保医师赋码"},   {"YBJK_HUSHIBIANMA", "医保护士赋码"},
    {"YBJK_YAOSHIBIANMA", "医保药师赋码"},  {"YBJK_YIJIBIANMA", "医保医技人员赋码"},
    {"YISHIZHENGJIANHAO", "医师资格证号"}, {"HUSHIZHENGJIANHAO", "护士资格证号"},
    {"YAOSHIZHENGJIANHAO", "药师资格证号"}, {"YIJIZHENGJIANHAO", "医技资格证号"},
    {"YBJK_YISHIZHICHENGBIANMA", "医师职称编码(医保用)"}, {"YBJK_YAOSHIZHICHENGBIANMA", "药师职称编码(医保用)"},
};
// Shown as the placeholder of an empty secret field when a value is already stored. It tells the
// person that leaving the field empty keeps the old value, which is the rule BaoCunPeiZhi follows.
const char *const kMaskedHint = "已设置，不修改请留空";

// The grids only choose a record; they are not edited in place. One whole row at a time can be
// selected, because the fields and buttons below a grid act on exactly one current record.
void setUpGrid(QTableView *v)
{
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->hide();
    TGridColumns::KeepFitted(v);
}

// Shows only the columns in `cols`, in that order, and leaves the others hidden. Hidden columns
// stay in the data set, so a key such as DEPTSN can still be read by name although the person
// never sees it.
void showColumns(fb::DataSetModel *m, QTableView *v, const QList<std::pair<const char *, const char *>> &cols)
{
    const fb::DataSet &ds = m->dataSet();
    for (int c = 0; c < ds.fieldCount(); ++c)
        v->setColumnHidden(c, true);
    int pos = 0;
    for (const auto &[f, caption] : cols) {
        const int c = ds.fieldIndex(QString::fromLatin1(f));
        // A field the query did not return is passed over without using up a position, so the
        // columns after it close the gap.
        if (c < 0)
            continue;
        m->setHeader(QString::fromLatin1(f), QString::fromUtf8(caption));
        v->setColumnHidden(c, false);
        // moveSection counts in visual positions, which shift with each move, so the current one
        // is looked up every time. On the first load of the departments YBJK_SHIFOUSHANGCHUAN
        // moves from 7 to 0, which pushes ISLOCKED to 1 and DEPTNAME to 3; DEPTNAME is then moved
        // from 3 to 2.
        v->horizontalHeader()->moveSection(v->horizontalHeader()->visualIndex(c), pos++);
    }
}

// A masked field for a secret: it never shows the stored value.
QLineEdit *secretEdit(QWidget *parent, bool stored)
{
    // The stored value is not passed in at all, only whether there is one. buildUi passes false
    // because nothing has been read yet; load sets the hint later.
    auto *e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    e->setPlaceholderText(stored ? QString::fromUtf8(kMaskedHint) : QString());
    return e;
}

// The dictionary picker on `type`; true with label and value when one was chosen.
bool pickDictionary(QWidget *owner, const TmyUserSecurityData *usd, const QString &type, QString &label, QString &value)
{
    // val1 is used in both directions: it carries the dictionary type in and the chosen label out,
    // with the chosen value in val2. A result other than 1 leaves `label` and `value` untouched,
    // so callers must test the return value before using them.
    TzqkParam ps;
    ps.val1 = TValue(type);
    if (TYiBaoXuanZeLaunchers::run(TYiBaoXuanZeLaunchers::instance().ziDian, owner, usd, ps) != 1)
        return false;
    label = ps.val1.asString();
    value = ps.val2.asString();
    return true;
}

// The date a department is registered from, asked of the person; null when cancelled.
QDateTime askDate(const QString &prompt)
{
    // The input box starts at today's date. The time of day is cut off on the way in and on the
    // way out, so the platform gets a start date at midnight.
    TzqkParam ps;
    if (TzqkFunPack::DoInputBox(eIT_Date, TValue(QDateTime(QDate::currentDate(), QTime(0, 0))), TValue(), prompt, ps)
        != TzqkFunPack::mrOk)
        return QDateTime();
    const QDateTime d = ps.val1.asDateTime();
    // An unreadable date becomes the same null value as a cancelled box, so one isValid() test in
    // the caller covers both.
    return d.isValid() ? QDateTime(d.date(), QTime(0, 0)) : QDateTime();
}

} // namespace

// Turns what was typed for the card reader library into the path that is stored. A relative path
// is taken from the program's own folder and not from the working directory, which depends on how
// the program was started. With the program in /opt/his, "lib/rd.so" becomes "/opt/his/lib/rd.so",
// and an absolute path is only tidied.
QString TYiBaoDingDianJiGouFuMa::DuKaKuLuJing(const QString &typed)
{
    const QString t = typed.trimmed();
    // Empty means no library is set and has to stay empty. Without this return it would resolve to
    // the program folder itself.
    if (t.isEmpty())
        return t;
    const QFileInfo fi(t);
    if (fi.isAbsolute())
        return QDir::cleanPath(t);
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(t));
}

// buildUi has to come first, because load writes into the widgets and edit maps it creates.
TYiBaoDingDianJiGouFuMa::TYiBaoDingDianJiGouFuMa(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("医保接口参数及机构和科室人员赋码配置"));
    buildUi();
    load();
}

// Creates the tabs and registers the edit fields in JiGouEdits, BenJiEdits and UserEdits. These
// maps are the link to the rest of the class: loading and saving find a field by its column name
// or key, not through a member of its own.
void TYiBaoDingDianJiGouFuMa::buildUi()
{
    auto *root = new QVBoxLayout(this);
    TabControl1 = new QTabWidget(this);
    root->addWidget(TabControl1, 1);

    // ---- interface parameters
    auto *p1 = new QWidget(TabControl1);
    auto *l1 = new QHBoxLayout(p1);
    auto *g1 = new QGroupBox(QStringLiteral("医保接口基线版通用参数配置 (以下所有机器有效)"), p1);
    auto *f1 = new QFormLayout(g1);
    for (const auto &[col, width, label] : kJiGou) {
        auto *e = new QLineEdit(g1);
        // The second number of the table is a limit on the characters typed, not a width on the
        // screen.
        e->setMaxLength(width);
        e->setObjectName(QString::fromLatin1(col));
        f1->addRow(QString::fromUtf8(label), e);
        JiGouEdits.insert(QString::fromLatin1(col), e);
    }
    // The lookups by name below must match entries of kJiGou. QMap and QHash return a null pointer
    // for an unknown key, so renaming a column in the table alone would crash here.
    JiGouEdits.value("YBJK_APP_ID")->setPlaceholderText(QStringLiteral("可由医保指定，也可自行设置"));
    JiGouEdits.value("YBJK_BIND_MACADDR")->setPlaceholderText(QStringLiteral("若医保未绑则输入本机MAC地址"));
    JiGouEdits.value("YBJK_BIND_IPADDR")->setPlaceholderText(QStringLiteral("若医保未绑则输入本机IP地址"));
    l1->addWidget(g1, 3);
    auto *g2 = new QGroupBox(QStringLiteral("湖南扩展参数 (以下只对本机有效)"), p1);
    auto *f2 = new QFormLayout(g2);
    for (const auto &[key, label] : kBenJi) {
        // The secret key is the only workstation setting that is masked. The access key and the
        // others are shown as stored.
        QLineEdit *e = key == YBJK_BenDiPeiZhi::SK ? secretEdit(g2, false) : new QLineEdit(g2);
        e->setObjectName(QStringLiteral("Edit_%1").arg(key));
        BenJiEdits.insert(key, e);
        if (key == YBJK_BenDiPeiZhi::DuKaDll) {
            auto *row = new QHBoxLayout;
            row->addWidget(e, 1);
            Button_KuaiXuan = new QPushButton(QStringLiteral("快选"), g2);
            connect(Button_KuaiXuan, &QPushButton::clicked, this, &TYiBaoDingDianJiGouFuMa::Button_KuaiXuanClick);
            row->addWidget(Button_KuaiXuan);
            f2->addRow(QString::fromUtf8(label), row);
        } else {
            f2->addRow(QString::fromUtf8(label), e);
        }
    }
    auto *note = new QLabel(
        QStringLiteral("接口测试前，请确认本机医保专网已联通，医保接口驱动程序已安装，并配置好了医保接口参数信息"), g2);
    note->setWordWrap(true);
    f2->addRow(note);
    Button_CeShi = new QPushButton(QStringLiteral("接口测试"), g2);
    f2->addRow(Button_CeShi);
    l1->addWidget(g2, 2);
    TabControl1->addTab(p1, QStringLiteral("医保接口参数配置"));

    // ---- SM2 / SM4
    auto *p2 = new QWidget(TabControl1);
    auto *f3 = new QFormLayout(p2);
    CheckBox_SM2 = new QCheckBox(QStringLiteral("医保接口是否启用SM2签名"), p2);
    f3->addRow(CheckBox_SM2);
    Edit_SM2PrivateKey = secretEdit(p2, false);
    Edit_SM2PrivateKey->setMaxLength(250);
    Edit_SM2PrivateKey->setToolTip(
        QStringLiteral("本密匙机构自己保留，不要外泄。用于数据电子签名后传输给医保局，以备医保局验证签名"));
    f3->addRow(QStringLiteral("PrivateKey-接口SM2签名私匙(用16进制HEX字符表示,只能同公匙配对使用)"), Edit_SM2PrivateKey);
    auto *pub = new QLineEdit(p2);
    pub->setMaxLength(250);
    pub->setToolTip(QStringLiteral("本密匙按规定报送医保信息部门，医保接收数据时通过该密匙验证签名。从而达到防篡改、防抵赖目的。"));
    // The public key and the user id sit on another page but belong to the shared institution row.
    // Being in JiGouEdits is enough for them to be loaded and saved with it.
    JiGouEdits.insert(QStringLiteral("YBJK_SM2_PUBLICKEY_HEX"), pub);
    f3->addRow(QStringLiteral("PublicKey-接口SM2签名公匙(用16进制HEX字符表示,只能同私匙配对使用,以04打头的未压缩公匙格式)"), pub);
    auto *uid = new QLineEdit(p2);
    uid->setMaxLength(50);
    uid->setPlaceholderText(QStringLiteral("可选"));
    JiGouEdits.insert(QStringLiteral("YBJK_SM2_USERID"), uid);
    f3->addRow(QStringLiteral("制作SM2签名UserID"), uid);
    f3->addRow(new QLabel(QStringLiteral("SM2签名公匙、私匙必须配对使用。一般第一次生成好后，之后不再随意更改。可以复制一份以备今后恢复使用。"), p2));
    Button_JiaoYanMiYao = new QPushButton(QStringLiteral("校验公匙、私匙是否匹配"), p2);
    connect(Button_JiaoYanMiYao, &QPushButton::clicked, this, &TYiBaoDingDianJiGouFuMa::Button_JiaoYanMiYaoClick);
    connect(Button_CeShi, &QPushButton::clicked, this, &TYiBaoDingDianJiGouFuMa::Button_CeShiClick);
    f3->addRow(Button_JiaoYanMiYao);
    CheckBox_SM4 = new QCheckBox(QStringLiteral("医保接口是否启用SM4加密"), p2);
    f3->addRow(CheckBox_SM4);
    Edit_SM4Password = secretEdit(p2, false);
    Edit_SM4Password->setMaxLength(250);
    f3->addRow(QStringLiteral("数据SM4加密密码(用文本表示)"), Edit_SM4Password);
    TabControl1->addTab(p2, QStringLiteral("SM2/SM4签名及加密"));

    // ---- staff
    auto *p3 = new QWidget(TabControl1);
    auto *l3 = new QVBoxLayout(p3);
    l3->addWidget(new QLabel(QStringLiteral("机构人员列表:(选择人员后，在下方窗格录入人员的医保赋码内容)"), p3));
    Grid_User = new QTableView(p3);
    // The model is a child of its grid, so Qt deletes it together with the grid and the class
    // needs no clean-up for it.
    m_userModel = new fb::DataSetModel(Grid_User);
    Grid_User->setModel(m_userModel);
    setUpGrid(Grid_User);
    l3->addWidget(Grid_User, 1);
    auto *f4 = new QGridLayout;
    int i = 0;
    for (const auto &[col, label] : kUserEdits) {
        auto *e = new QLineEdit(p3);
        e->setMaxLength(50);
        e->setObjectName(QString::fromLatin1(col));
        UserEdits.insert(QString::fromLatin1(col), e);
        // Each entry takes a label cell and a field cell, four entries to a row. For the tenth, i
        // = 9, that gives row 2, label in column 2 and field in column 3. The two buttons below
        // are fixed in row 3, so there is room for twelve entries; a thirteenth would land on the
        // first button.
        f4->addWidget(new QLabel(QString::fromUtf8(label), p3), i / 4, (i % 4) * 2);
        f4->addWidget(e, i / 4, (i % 4) * 2 + 1);
        ++i;
    }
    // The title codes can only be filled through the dictionary picker, so free text that is not a
    // dictionary value cannot be entered.
    for (const char *ro : {"YBJK_YISHIZHICHENGBIANMA", "YBJK_YAOSHIZHICHENGBIANMA"})
        UserEdits.value(QString::fromLatin1(ro))->setReadOnly(true);
    Button_YiShiZhiCheng = new QPushButton(QStringLiteral("选择医师职称"), p3);
    Button_YaoShiZhiCheng = new QPushButton(QStringLiteral("选择药师职称"), p3);
    f4->addWidget(Button_YiShiZhiCheng, 3, 0, 1, 2);
    f4->addWidget(Button_YaoShiZhiCheng, 3, 2, 1, 2);
    connect(Button_YiShiZhiCheng, &QPushButton::clicked, this, &TYiBaoDingDianJiGouFuMa::Button_YiShiZhiChengClick);
    connect(Button_YaoShiZhiCheng, &QPushButton::clicked, this, &TYiBaoDingDianJiGouFuMa::Button_YaoShiZhiChengClick);
    l3->addLayout(f4);
    TabControl1->addTab(p3, QStringLiteral("医师护士药师赋码"));

    // ---- departments
    auto *p4 = new QWidget(TabControl1);
    auto *l4 = new QVBoxLayout(p4);
    l4->addWidget(new QLabel(QStringLiteral("科室部门列表:(选择科室后，在下方窗格录入科室的医保赋码内容)"), p4));
    Grid_Dept = new QTableView(p4);
    m_deptModel = new fb::DataSetModel(Grid_Dept);
    Grid_Dept->setModel(m_deptModel);
    setUpGrid(Grid_Dept);
    l4->addWidget(Grid_Dept, 1);
    auto *r4 = new QHBoxLayout;
    Edit_DeptYiBaoBianMa = new QLineEdit(p4);
    Edit_DeptYiBaoBianMa->setMaxLength(50);
    Edit_DeptKeBie = new QLineEdit(p4);
    Edit_DeptKeBie->setReadOnly(true);
    Button_KeShiKeBie = new QPushButton(QStringLiteral("选择"), p4);
    Button_KeShiShangChuan = new QPushButton(QStringLiteral("科室赋码单个上传"), p4);
    Button_KeShiShangChuan->setToolTip(QStringLiteral("请先对所有科室赋码完毕，再上传(已关闭的科室不上传医保)"));
    Button_KeShiCheXiao = new QPushButton(QStringLiteral("当前科室赋码单个撤销"), p4);
    Button_KeShiCheXiao->setToolTip(QStringLiteral("从医保撤销已上传赋码的科室信息。撤销后，这个科室不能再纳入医保结算"));
    r4->addWidget(new QLabel(QStringLiteral("科室医保赋码:"), p4));
    r4->addWidget(Edit_DeptYiBaoBianMa);
    r4->addWidget(new QLabel(QStringLiteral("科室医保科别:"), p4));
    r4->addWidget(Edit_DeptKeBie);
    r4->addWidget(Button_KeShiKeBie);
    r4->addStretch();
    r4->addWidget(Button_KeShiShangChuan);
    r4->addWidget(Button_KeShiCheXiao);
    connect(Button_KeShiKeBie, &QPushButton::clicked, this, &TYiBaoDingDianJiGouFuMa::Button_KeShiKeBieClick);
    connect(Button_KeShiShangChuan, &QPushButton::clicked, this, &TYiBaoDingDianJiGouFuMa::Button_KeShiShangChuanClick);
    connect(Button_KeShiCheXiao, &QPushButton::clicked, this, &TYiBaoDingDianJiGouFuMa::Button_KeShiCheXiaoClick);
    l4->addLayout(r4);
    TabControl1->addTab(p4, QStringLiteral("科室部门赋码"));

    // ---- business rules
    auto *p5 = new QWidget(TabControl1);
    auto *l5 = new QVBoxLayout(p5);
    auto *n5 = new QLabel(QStringLiteral("医保业务规则配置是在医保定点，且网络联通后，开展医保结算业务，需要按照医保授权或政策规定要求"
                                         "设置的本机构的运行规则参数。***配置前,需要先下载医保字典表***"),
                          p5);
    n5->setWordWrap(true);
    l5->addWidget(n5);
    l5->addWidget(new QLabel(QStringLiteral("本机构定点协议授权开通服务的医疗类别"), p5));
    Grid_MedType = new QTableView(p5);
    m_medTypeModel = new fb::DataSetModel(Grid_MedType);
    Grid_MedType->setModel(m_medTypeModel);
    setUpGrid(Grid_MedType);
    l5->addWidget(Grid_MedType, 1);
    auto *r5 = new QHBoxLayout;
    Button_KaiTong = new QPushButton(QStringLiteral("开通医疗类别"), p5);
    Button_TingZhi = new QPushButton(QStringLiteral("停止医疗类别"), p5);
    connect(Button_KaiTong, &QPushButton::clicked, this, &TYiBaoDingDianJiGouFuMa::Button_KaiTongClick);
    connect(Button_TingZhi, &QPushButton::clicked, this, &TYiBaoDingDianJiGouFuMa::Button_TingZhiClick);
    r5->addWidget(Button_KaiTong);
    r5->addWidget(Button_TingZhi);
    r5->addStretch();
    l5->addLayout(r5);
    auto *f5 = new QFormLayout;
    Edit_KuCunQiShiRiQi = new QLineEdit(p5);
    Edit_KuCunQiShiRiQi->setPlaceholderText(QStringLiteral("yyyy-MM-dd，可不填"));
    f5->addRow(QStringLiteral("库存上传医保的数据初始日期"), Edit_KuCunQiShiRiQi);
    CheckBox_MoHu = new QCheckBox(QStringLiteral("本地结算单打印是否模糊显示病人证件号"), p5);
    CheckBox_MoHu->setToolTip(QStringLiteral("若结算单是医保端统一生成，则本设置无效"));
    CheckBox_DuKa = new QCheckBox(QStringLiteral("冲正及撤销医保结算单,是否需要持卡人读卡鉴权"), p5);
    f5->addRow(CheckBox_MoHu);
    f5->addRow(CheckBox_DuKa);
    l5->addLayout(f5);
    TabControl1->addTab(p5, QStringLiteral("医保业务规则配置"));

    // ---- usage note
    auto *p6 = new QPlainTextEdit(TabControl1);
    p6->setReadOnly(true);
    p6->setPlainText(QStringLiteral(
        "医保接口使用说明:\n"
        "1.在本软件医保接口参数部分，按照医保局的要求，填入每个参数具体内容，可咨询当地医保局信息部门获取相关接口参数。\n"
        "2.本软件内部所有的医生均需要赋码（即同医保登记的医保医师编号匹配），填入每个医生的医保分配的编码（如果不开医保报销收费单的医生，可以不赋码）。\n"
        "3.本软件内部所有的科室均需要赋码和填写科室科室类别（按照医保登记要求，给每个科室填入医保确定的赋码，如该科室不涉及医保报账收费单，可以不赋码）。\n"
        "4.本软件所有涉及上传给医保的明细费用（含药品，材料，服务，诊疗等），均需要赋码和填写医保目录类别，填入医保端的医保目录编码和选择医保目录类别。\n"
        "5.完成接口参数配置和医生、科室、收费目录赋码后，首先需要下载医保字典目录（其它目录按需要下载）。\n"
        "6.办理医保结算时，请注意医保结算界面的业务项目的填写，可能因当地医保政策规则的不同而有不同的填写要求。\n"
        "7.本地医保局接口升级或政策业务逻辑调整升级，需要联系软件开发商定制配套升级本软件。"));
    TabControl1->addTab(p6, QStringLiteral("医保接口使用说明"));

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    Button_TuiChu = new QPushButton(QStringLiteral("退出"), this);
    connect(Button_TuiChu, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    bottom->addWidget(Button_TuiChu);
    root->addLayout(bottom);
    // The grid already stands on the new row when this signal arrives, while the fields still hold
    // the old record. saveUser therefore goes by m_shownUser and must run before showUser, which
    // refills the fields and moves the key. Connected last because setModel gives a view a new
    // selection model; a connection made before it would be on the wrong one.
    connect(Grid_User->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        saveUser();
        showUser();
    });
    // Same order for departments: store under the old key, then show the new row. saveDept also
    // needs m_deptCatyValue, which showDept overwrites.
    connect(Grid_Dept->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        saveDept();
        showDept();
    });
    resize(1280, 700);
}

// Fills the dialog. The reads share one try block: the first failure is shown to the person and
// the steps after it are skipped, but the exception does not leave the constructor, so the dialog
// still opens.
void TYiBaoDingDianJiGouFuMa::load()
{
    try {
        // Loading through this object fills the configuration that PeiZhi() returns, which is read
        // further down. The object itself is not used for a gateway call here.
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        const QVariantMap row = YiBaoPeiZhi_DuQuJiGou(*MyDataModule());
        // Includes the fields registered from the signature page. A column missing from the row
        // gives an empty text, since value() then returns an empty QVariant.
        for (auto it = JiGouEdits.begin(); it != JiGouEdits.end(); ++it)
            it.value()->setText(row.value(it.key()).toString().trimmed());
        CheckBox_SM2->setChecked(row.value("YBJK_SM2_VALID").toBool());
        CheckBox_SM4->setChecked(row.value("YBJK_SM4_VALID").toBool());
        CheckBox_MoHu->setChecked(row.value("YBJK_DAYIN_MOHUZHENGJIANHAO").toBool());
        CheckBox_DuKa->setChecked(row.value("YBJK_CHONGZHENG_DUKAJIANQUAN").toBool());
        // A date that was never set arrives as an invalid QDateTime and shows as an empty field,
        // which BaoCunPeiZhi turns back into a null value.
        const QDateTime kc = row.value("YBJK_KUCUN_QISHIRIQI").toDateTime();
        Edit_KuCunQiShiRiQi->setText(kc.isValid() ? kc.toString(QStringLiteral("yyyy-MM-dd")) : QString());
        // Only the fact that a key exists reaches the screen. The field itself stays empty, and an
        // empty field is what saving takes as "keep the stored one".
        if (!row.value("YBJK_SM2_PRIVATEKEY_HEX").toString().isEmpty())
            Edit_SM2PrivateKey->setPlaceholderText(QString::fromUtf8(kMaskedHint));
        if (!row.value("YBJK_SM4_PASSWORD").toString().isEmpty())
            Edit_SM4Password->setPlaceholderText(QString::fromUtf8(kMaskedHint));
        const _Rec_JieKouPeiZhi &c = TYiBaoJiXianBan::PeiZhi();
        BenJiEdits.value(YBJK_BenDiPeiZhi::AK)->setText(c.HuNan_AK);
        if (!c.HuNan_SK.isEmpty())
            BenJiEdits.value(YBJK_BenDiPeiZhi::SK)->setPlaceholderText(QString::fromUtf8(kMaskedHint));
        BenJiEdits.value(YBJK_BenDiPeiZhi::ApiVersion)->setText(c.HuNan_GateWay_API_VERSION);
        BenJiEdits.value(YBJK_BenDiPeiZhi::DuKaDll)->setText(c.HuNan_DuKA_DLLFullPathName);
        BenJiEdits.value(YBJK_BenDiPeiZhi::DuKaChuShiHuaDiZhi)->setText(c.HuNan_DuKA_ChuShiHuaDongTaiKuDiZhi);
        BenJiEdits.value(YBJK_BenDiPeiZhi::DuKaShiYongDiQu)->setText(c.HuNan_DuKA_ShiYongDiQu);
        BenJiEdits.value(YBJK_BenDiPeiZhi::DianZiPingZhengJieMa)->setText(c.HuNan_DuKA_DianZiPingZhengJieMa);
        openUsers();
        openDepts();
        openMedTypes();
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
}

qint64 TYiBaoDingDianJiGouFuMa::currentKey(QTableView *grid, fb::DataSetModel *m, const char *field) const
{
    const QModelIndex i = grid->currentIndex();
    if (!i.isValid() || i.row() >= m->dataSet().rowCount())
        return -1;
    return m->dataSet().value(i.row(), QString::fromLatin1(field)).toLongLong();
}

// Reloads the staff list, without locked accounts, and selects the person whose USERSN is
// `locate`.
void TYiBaoDingDianJiGouFuMa::openUsers(qint64 locate)
{
    m_userModel->setDataSet(dataaccess::query(*MyDataModule(), QStringLiteral(
        "SELECT A.USERSN, A.USERNAME, A.USERSEX, A.IDNO, A.ZHIWU, A.YBJK_YISHIBIANMA, A.YBJK_HUSHIBIANMA, "
        "A.YBJK_YAOSHIBIANMA, A.YISHIZHENGJIANHAO, A.HUSHIZHENGJIANHAO, A.YAOSHIZHENGJIANHAO, "
        "A.YBJK_YISHIZHICHENGBIANMA, A.YBJK_YAOSHIZHICHENGBIANMA, A.YBJK_YIJIBIANMA, A.YIJIZHENGJIANHAO, "
        "A.YBJK_YIJIZHICHENGBIANMA FROM G_AE01_A1 A WHERE (NOT A.ISLOCKED) ORDER BY A.USERSN")));
    showColumns(m_userModel, Grid_User,
                {{"USERSN", "员工ID"}, {"USERNAME", "姓名"}, {"USERSEX", "性别"}, {"ZHIWU", "职务"},
                 {"YBJK_YISHIBIANMA", "医保医师赋码"}, {"YBJK_HUSHIBIANMA", "医保护士赋码"},
                 {"YBJK_YAOSHIBIANMA", "医保药师赋码"}, {"YBJK_YIJIBIANMA", "医保医技人员赋码"}, {"IDNO", "身份证号"},
                 {"YISHIZHENGJIANHAO", "医师资格证号"}, {"HUSHIZHENGJIANHAO", "护士资格证号"},
                 {"YAOSHIZHENGJIANHAO", "药师资格证号"}, {"YIJIZHENGJIANHAO", "医技资格证号"}});
    const fb::DataSet &ds = m_userModel->dataSet();
    // The first row is the fallback when `locate` matches nobody; -1 stands for an empty list.
    int row = ds.rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < ds.rowCount(); ++r)
        if (ds.value(r, "USERSN").toLongLong() == locate)
            row = r;
    // Selecting a row below fires the row-change handler, which begins with saveUser. With no key
    // set that save does nothing, so the texts left in the fields are not written during a reload.
    m_shownUser = -1;
    if (row >= 0)
        Grid_User->setCurrentIndex(m_userModel->index(row, ds.fieldIndex("USERNAME")));
    // Called directly as well, because an empty list selects no row and sends no signal; the
    // fields and the key must still be cleared.
    showUser();
}

// Copies the current row into the fields and records whose data they now hold. Without a valid row
// the fields are emptied and m_shownUser becomes -1, which turns the next saveUser into a no-op.
void TYiBaoDingDianJiGouFuMa::showUser()
{
    const QModelIndex i = Grid_User->currentIndex();
    const fb::DataSet &ds = m_userModel->dataSet();
    const bool has = i.isValid() && i.row() < ds.rowCount();
    m_shownUser = has ? ds.value(i.row(), "USERSN").toLongLong() : -1;
    for (auto it = UserEdits.begin(); it != UserEdits.end(); ++it)
        it.value()->setText(has ? ds.value(i.row(), it.key()).toString().trimmed() : QString());
}

// Writes the staff fields as one set to the record in m_shownUser, whether or not they were
// changed. Having nobody shown counts as success, so BaoCunPeiZhi does not report a failure for an
// empty list. A failed write is shown to the person here, and callers need no message of their
// own.
bool TYiBaoDingDianJiGouFuMa::saveUser()
{
    if (m_shownUser < 0)
        return true;
    QVariantMap v;
    for (auto it = UserEdits.begin(); it != UserEdits.end(); ++it)
        v.insert(it.key(), it.value()->text().trimmed());
    if (YiBaoPeiZhi_BaoCunRenYuan(*MyDataModule(), m_pUSD, m_shownUser, v))
        return true;
    TzqkFunPack::MessageBox_Error(dataaccess::failureMessage(*MyDataModule()));
    return false;
}

// Works like openUsers for the departments, except that closed ones are listed too, with their
// state in a column. They can therefore be selected, which is why the upload button tests ISLOCKED
// itself.
void TYiBaoDingDianJiGouFuMa::openDepts(qint64 locate)
{
    m_deptModel->setDataSet(dataaccess::query(*MyDataModule(), QStringLiteral(
        "SELECT ISLOCKED, DEPTSN, DEPTNAME, DEPTKIND, YBJK_YIBAOBIANMA, YBJK_CATY_VALUE, YBJK_CATY_LABEL, "
        "YBJK_SHIFOUSHANGCHUAN FROM G_AE02_A1 ORDER BY DEPTSN")));
    showColumns(m_deptModel, Grid_Dept,
                {{"YBJK_SHIFOUSHANGCHUAN", "赋码传医保"}, {"ISLOCKED", "关闭"}, {"DEPTNAME", "科室名称"},
                 {"DEPTKIND", "类型"}, {"YBJK_YIBAOBIANMA", "医保赋码"}, {"YBJK_CATY_LABEL", "医保科别"}});
    const fb::DataSet &ds = m_deptModel->dataSet();
    int row = ds.rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < ds.rowCount(); ++r)
        if (ds.value(r, "DEPTSN").toLongLong() == locate)
            row = r;
    // Keeps the row-change handler from saving the fields while the list is being rebuilt.
    m_shownDept = -1;
    if (row >= 0)
        Grid_Dept->setCurrentIndex(m_deptModel->index(row, ds.fieldIndex("DEPTNAME")));
    showDept();
}

void TYiBaoDingDianJiGouFuMa::showDept()
{
    const QModelIndex i = Grid_Dept->currentIndex();
    const fb::DataSet &ds = m_deptModel->dataSet();
    const bool has = i.isValid() && i.row() < ds.rowCount();
    m_shownDept = has ? ds.value(i.row(), "DEPTSN").toLongLong() : -1;
    Edit_DeptYiBaoBianMa->setText(has ? ds.value(i.row(), "YBJK_YIBAOBIANMA").toString().trimmed() : QString());
    Edit_DeptKeBie->setText(has ? ds.value(i.row(), "YBJK_CATY_LABEL").toString().trimmed() : QString());
    // The dictionary value behind the category label has no widget. It is kept in this member so
    // that saveDept can write label and value as a pair.
    m_deptCatyValue = has ? ds.value(i.row(), "YBJK_CATY_VALUE").toString().trimmed() : QString();
}

// Stores the code and the category of the department in m_shownDept. The label comes from the
// read-only field and the value from m_deptCatyValue, so whoever changes one must change the
// other. Nothing shown counts as success.
bool TYiBaoDingDianJiGouFuMa::saveDept()
{
    if (m_shownDept < 0)
        return true;
    const QVariantMap v{{"YBJK_YIBAOBIANMA", Edit_DeptYiBaoBianMa->text().trimmed()},
                        {"YBJK_CATY_VALUE", m_deptCatyValue},
                        {"YBJK_CATY_LABEL", Edit_DeptKeBie->text().trimmed()}};
    if (YiBaoPeiZhi_BaoCunKeShi(*MyDataModule(), m_pUSD, m_shownDept, v))
        return true;
    TzqkFunPack::MessageBox_Error(dataaccess::failureMessage(*MyDataModule()));
    return false;
}

// Lists the medical categories that are switched on. There are no fields to keep in step here; the
// selected row only decides which category Button_TingZhiClick stops.
void TYiBaoDingDianJiGouFuMa::openMedTypes()
{
    m_medTypeModel->setDataSet(dataaccess::query(*MyDataModule(),
        QStringLiteral("SELECT F_VALUE, F_LABEL FROM G_BA02_USED_MED_TYPE ORDER BY F_VALUE")));
    showColumns(m_medTypeModel, Grid_MedType, {{"F_LABEL", "已开通医疗类别"}, {"F_VALUE", "字典值"}});
    if (m_medTypeModel->rowCount() > 0)
        Grid_MedType->setCurrentIndex(m_medTypeModel->index(0, m_medTypeModel->dataSet().fieldIndex("F_LABEL")));
}

// Writes the open staff record, the shared row, the open department and then this workstation's
// settings. A failed step is reported and remembered in `ok`, and the next ones still run, so one
// bad field does not hold back the rest. The exception is the missing right further down, which
// ends the method. False thus means that something was not saved, not that nothing was.
bool TYiBaoDingDianJiGouFuMa::BaoCunPeiZhi()
{
    // The record being edited has had no row change to save it, so it is written here.
    bool ok = saveUser();
    // the shared row
    QVariantMap v;
    for (auto it = JiGouEdits.begin(); it != JiGouEdits.end(); ++it)
        v.insert(it.key(), it.value()->text().trimmed());
    v.insert("YBJK_SM2_VALID", CheckBox_SM2->isChecked());
    v.insert("YBJK_SM4_VALID", CheckBox_SM4->isChecked());
    v.insert("YBJK_DAYIN_MOHUZHENGJIANHAO", CheckBox_MoHu->isChecked());
    v.insert("YBJK_CHONGZHENG_DUKAJIANQUAN", CheckBox_DuKa->isChecked());
    const QString kc = Edit_KuCunQiShiRiQi->text().trimmed();
    // Text that is not a real date in this form gives an invalid QDate; "2024-02-30" is refused,
    // for example.
    const QDate kcDate = QDate::fromString(kc, QStringLiteral("yyyy-MM-dd"));
    if (!kc.isEmpty() && !kcDate.isValid()) {
        TzqkFunPack::BaloonPopup(this, Edit_KuCunQiShiRiQi, QStringLiteral("请按 yyyy-MM-dd 录入日期，或者留空"));
        TzqkFunPack::AppendGlowEffect(Edit_KuCunQiShiRiQi);
        ok = false;
    } else {
        // An empty field goes in as a null value and so clears the date. A mistyped one leaves the
        // key out of the map.
        v.insert("YBJK_KUCUN_QISHIRIQI", kcDate.isValid() ? QVariant(QDateTime(kcDate, QTime(0, 0))) : QVariant());
    }
    // a secret is replaced only when something was typed, and stored encrypted
    for (const auto &[col, edit] : {std::pair{"YBJK_SM2_PRIVATEKEY_HEX", Edit_SM2PrivateKey},
                                    std::pair{"YBJK_SM4_PASSWORD", Edit_SM4Password}}) {
        // Spaces alone count as nothing typed, so they cannot replace a stored key.
        const QString typed = edit->text().trimmed();
        if (typed.isEmpty())
            continue;
        const auto stored = YBJK_HangMiWen::JiaMi(QString::fromLatin1(col), typed);
        // When encryption fails the column is left out of the map; the plain text is not written
        // in its place. The other settings are still saved.
        if (!stored) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("本机无法保存加密密匙，密匙没有保存!"));
            ok = false;
            continue;
        }
        v.insert(QString::fromLatin1(col), *stored);
    }
    if (!YiBaoPeiZhi_BaoCunJiGou(*MyDataModule(), m_pUSD, v)) {
        TzqkFunPack::MessageBox_Error(dataaccess::failureMessage(*MyDataModule()));
        ok = false;
    }
    // saveDept stands on the left so that it runs even when an earlier step has failed. Written as
    // `ok && saveDept()` it would be skipped.
    ok = saveDept() && ok;
    // this workstation's settings, under the same right
    if (!m_pUSD.HasRight(Right::InsuranceSettings)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("你没有医保接口参数配置的权限!"));
        return false;
    }
    THuNanYB yb;
    // Read again before changing anything: BaoCunJieKouKuoZhanPeiZhi takes no arguments and works
    // from the shared configuration, so members without a field here, and a secret key left empty,
    // must hold their stored values first.
    yb.JiaZaiJieKouPeiZhi();
    // A reference, not a copy. The assignments below change the configuration the whole process
    // uses.
    _Rec_JieKouPeiZhi &c = TYiBaoJiXianBan::PeiZhi();
    auto text = [this](int key) { return BenJiEdits.value(key)->text().trimmed(); };
    c.HuNan_AK = text(YBJK_BenDiPeiZhi::AK);
    if (!text(YBJK_BenDiPeiZhi::SK).isEmpty())
        c.HuNan_SK = text(YBJK_BenDiPeiZhi::SK);
    c.HuNan_GateWay_API_VERSION = text(YBJK_BenDiPeiZhi::ApiVersion);
    c.HuNan_DuKA_DLLFullPathName = DuKaKuLuJing(text(YBJK_BenDiPeiZhi::DuKaDll));
    // The field is set to the resolved path, so the person sees what is stored and a later save
    // resolves to the same path.
    BenJiEdits.value(YBJK_BenDiPeiZhi::DuKaDll)->setText(c.HuNan_DuKA_DLLFullPathName);
    c.HuNan_DuKA_ChuShiHuaDongTaiKuDiZhi = text(YBJK_BenDiPeiZhi::DuKaChuShiHuaDiZhi);
    c.HuNan_DuKA_ShiYongDiQu = text(YBJK_BenDiPeiZhi::DuKaShiYongDiQu);
    c.HuNan_DuKA_DianZiPingZhengJieMa = text(YBJK_BenDiPeiZhi::DianZiPingZhengJieMa);
    yb.BaoCunJieKouKuoZhanPeiZhi();
    // the process goes on with what was saved
    yb.JiaZaiJieKouPeiZhi();
    return ok;
}

// Qt's accept() and reject() both end in done(), so leaving with Escape saves just as the exit
// button does. There is no way to discard edits. Saving comes first, while the dialog is still
// open, so its messages appear over it.
void TYiBaoDingDianJiGouFuMa::done(int r)
{
    BaoCunPeiZhi(); // never keeps the dialog open: what failed has been said
    GLO_ChuangKou_DuiHuaKuang::done(r);
}

void TYiBaoDingDianJiGouFuMa::Button_CeShiClick()
{
    // the settings as edited are what the test runs on
    BaoCunPeiZhi();
    TYiBaoMenZhenJieSuan dlg(this, m_pUSD, -1);
    dlg.ShowModal();
}

// Tests the pair that would be in force after saving: a newly typed private key if there is one,
// otherwise the stored one, against the public key now in the field. Nothing is saved by the
// check.
void TYiBaoDingDianJiGouFuMa::Button_JiaoYanMiYaoClick()
{
    QString priv = Edit_SM2PrivateKey->text().trimmed();
    if (priv.isEmpty()) {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        priv = TYiBaoJiXianBan::PeiZhi().YBJK_SM2_PRIVATEKEY_HEX;
    }
    if (TYiBaoJiXianBan::_SM2_KeysMatched(priv, JiGouEdits.value("YBJK_SM2_PUBLICKEY_HEX")->text().trimmed()))
        TzqkFunPack::MessageBox_Information(QStringLiteral("输入的私匙、公匙匹配正确!"));
    else
        TzqkFunPack::MessageBox_Error(QStringLiteral("输入的私匙、公匙不匹配。请注意私匙、公匙都是以16进制的字符串方式输入，"
                                                     "并且公匙必须是以 04 打头的非压缩格式。"));
}

void TYiBaoDingDianJiGouFuMa::Button_KuaiXuanClick()
{
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("选择读卡驱动DLL库文件"), QString(),
                                                   QStringLiteral("库文件 (*.so *.so.*)"));
    BenJiEdits.value(YBJK_BenDiPeiZhi::DuKaDll)->setText(f.isEmpty() ? QString() : QDir::cleanPath(f));
}

// The picked label and value are set together and stored at once, without waiting for a row
// change. A cancelled picker changes nothing.
void TYiBaoDingDianJiGouFuMa::Button_KeShiKeBieClick()
{
    if (m_shownDept < 0)
        return;
    QString label, value;
    if (!pickDictionary(this, &m_pUSD, QStringLiteral("caty"), label, value))
        return;
    Edit_DeptKeBie->setText(label);
    m_deptCatyValue = value;
    saveDept();
}

// The selection is tested first so the picker does not open when nobody is shown. Only the code
// goes into the field; it reaches the database with the next saveUser, on a row change or when the
// settings are saved.
void TYiBaoDingDianJiGouFuMa::Button_YiShiZhiChengClick()
{
    QString label, value;
    if (m_shownUser >= 0 && pickDictionary(this, &m_pUSD, QStringLiteral("dr_pro_tech_duty"), label, value))
        UserEdits.value("YBJK_YISHIZHICHENGBIANMA")->setText(value);
}

void TYiBaoDingDianJiGouFuMa::Button_YaoShiZhiChengClick()
{
    QString label, value;
    if (m_shownUser >= 0 && pickDictionary(this, &m_pUSD, QStringLiteral("phar_pro_tech_duty"), label, value))
        UserEdits.value("YBJK_YAOSHIZHICHENGBIANMA")->setText(value);
}

// Adds the picked category to those switched on. The list is read again only after a successful
// write.
void TYiBaoDingDianJiGouFuMa::Button_KaiTongClick()
{
    QString label, value;
    if (!pickDictionary(this, &m_pUSD, QStringLiteral("med_type"), label, value))
        return;
    if (!YiBaoPeiZhi_KaiTongYiLiaoLeiBie(*MyDataModule(), m_pUSD, value, label)) {
        TzqkFunPack::MessageBox_Error(dataaccess::lastErrorText(*MyDataModule()));
        return;
    }
    openMedTypes();
}

void TYiBaoDingDianJiGouFuMa::Button_TingZhiClick()
{
    const QModelIndex i = Grid_MedType->currentIndex();
    const fb::DataSet &ds = m_medTypeModel->dataSet();
    if (!i.isValid() || i.row() >= ds.rowCount())
        return;
    // Used as stored, without trimming, because it is the key of the row to remove. The label is
    // trimmed only for the question.
    const QString value = ds.value(i.row(), "F_VALUE").toString();
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认要停止这个医疗类别吗\r\n\r\n医疗类别名称:%1\r\n\r\n"
                                                       "停止这个类别后,门诊结算就不能选择这个类别为病人结算!")
                                            .arg(ds.value(i.row(), "F_LABEL").toString().trimmed()))
        != TzqkFunPack::mrYes)
        return;
    if (!YiBaoPeiZhi_TingZhiYiLiaoLeiBie(*MyDataModule(), m_pUSD, value))
        TzqkFunPack::MessageBox_Error(dataaccess::failureMessage(*MyDataModule()));
    // Read again after a failure too, so the grid shows what the database really holds.
    openMedTypes();
}

// Registers the selected department with the platform (3401A) and then marks it as uploaded. An
// empty `errormsg` is the only sign of success: a failed call, an unreadable answer, a refusal and
// an exception each leave a text in it, and the method then stops before the local flag is
// touched.
void TYiBaoDingDianJiGouFuMa::Button_KeShiShangChuanClick()
{
    const QModelIndex i = Grid_Dept->currentIndex();
    const fb::DataSet &ds = m_deptModel->dataSet();
    if (!i.isValid() || i.row() >= ds.rowCount())
        return;
    // Copied out now, since openDepts replaces the data set that `ds` refers to.
    const qint64 deptsn = ds.value(i.row(), "DEPTSN").toLongLong();
    // the builder sends only an open department not yet uploaded: anything else would go out as
    // an empty list and come back as a success
    if (ds.value(i.row(), "ISLOCKED").toBool()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("这个科室已经关闭，不能上传医保!"));
        return;
    }
    if (ds.value(i.row(), "YBJK_SHIFOUSHANGCHUAN").toBool()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("这个科室已经上传医保，无需重复上传!"));
        return;
    }
    // The request builder reads the department from the database and not from the fields, so a
    // code just typed must be stored before the request is built.
    if (!saveDept())
        return;
    const QDateTime begin = askDate(QStringLiteral("输入医保开始日期"));
    if (!begin.isValid())
        return;
    QString errormsg;
    try {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        // Has to be a named variable: it then lives until the end of the try block and covers both
        // building and sending the request. An unnamed temporary would be gone at once.
        const THuNanYB::OperatorScope flow(yb, m_pUSD, Right::InsuranceSettings);
        // One server time serves for the message id and for the message time, so the two agree.
        // `begin` is separate: it is the registration date the person entered.
        const QDateTime dt = dataaccess::serverNow(*MyDataModule());
        const QString request = yb.JSON_3401A_InputMakeString(int(deptsn), yb.Create_msgid(false, dt),
                                                              TYiBaoJiXianBan::_DateTimeToStr_1(begin),
                                                              TYiBaoJiXianBan::_DateTimeToStr_1(dt));
        QString answer;
        _Rec_Output_Head head;
        // The parser runs only when an answer arrived. Its true result means the answer could be
        // read, not that the platform agreed; that is what infcode says, so it is tested
        // separately.
        if (yb.Call_InterfaceService(request, answer, errormsg) == 0 && yb.JSON_3401A_Output(answer, head, errormsg)) {
            if (head.infcode != 0)
                errormsg = QStringLiteral("【医保接口】调用3401A上传科室信息返回错误，接口返回的错误信息是:\r\n") + head.err_msg;
        } else if (errormsg.isEmpty()) {
            // Fills in a text when a step failed without giving a reason. Otherwise the empty
            // `errormsg` would pass for a success below.
            errormsg = QStringLiteral("科室信息上传失败!");
        }
    } catch (const std::exception &e) {
        errormsg = dataaccess::userErrorText(e);
    }
    if (!errormsg.isEmpty()) {
        TzqkFunPack::MessageBox_Error(errormsg);
        return;
    }
    // The platform has already accepted the department at this point. A failed write of the flag
    // therefore gets its own message, which says that the upload itself went through.
    if (!YiBaoPeiZhi_KeShiShangChuanBiaoJi(*MyDataModule(), m_pUSD, deptsn, true))
        TzqkFunPack::MessageBox_Error(QStringLiteral("科室信息已上传医保，但本地标记失败:\r\n") + dataaccess::lastErrorText(*MyDataModule()));
    else
        TzqkFunPack::MessageBox_Information(QStringLiteral("科室信息上传成功!"));
    // The reload brings the new flag into the grid and stays on the same department.
    openDepts(deptsn);
}

// Withdraws the selected department from the platform (3403) and clears its uploaded flag, with
// the same rule that an empty `errormsg` means success. A closed department is not refused here,
// unlike in the upload, so one closed after its upload can still be withdrawn.
void TYiBaoDingDianJiGouFuMa::Button_KeShiCheXiaoClick()
{
    const QModelIndex i = Grid_Dept->currentIndex();
    const fb::DataSet &ds = m_deptModel->dataSet();
    if (!i.isValid() || i.row() >= ds.rowCount()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("当前没有需要撤销上传医保的科室!"));
        return;
    }
    if (!ds.value(i.row(), "YBJK_SHIFOUSHANGCHUAN").toBool()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("这个科室还没有上传医保，无需撤销上传操作!"));
        return;
    }
    const qint64 deptsn = ds.value(i.row(), "DEPTSN").toLongLong();
    // The prompt asks for the date the department was registered with, because that date is not
    // among the columns loaded into the grid and must come from the person.
    const QDateTime begin = askDate(QStringLiteral("输入医保开始日期(与科室医保注册开始日期一致)"));
    if (!begin.isValid())
        return;
    QString errormsg;
    try {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        const THuNanYB::OperatorScope flow(yb, m_pUSD, Right::InsuranceSettings);
        const QDateTime dt = dataaccess::serverNow(*MyDataModule());
        // The department is identified by its local number DEPTSN as text, with its name and start
        // date, not by the insurance code from the field. The values come from the loaded row, so
        // unsaved edits play no part.
        const QString request = yb.JSON_3403_InputMakeString(
            begin, QString::number(deptsn), ds.value(i.row(), "DEPTNAME").toString().trimmed(),
            yb.Create_msgid(false, dt), TYiBaoJiXianBan::_DateTimeToStr_1(begin), TYiBaoJiXianBan::_DateTimeToStr_1(dt));
        QString answer;
        _Rec_Output_Head head;
        if (yb.Call_InterfaceService(request, answer, errormsg) == 0 && yb.JSON_3403_Output(answer, head, errormsg)) {
            if (head.infcode != 0)
                errormsg = QStringLiteral("【医保接口】调用3403撤销已上传医保科室信息返回错误，接口返回的错误信息是:\r\n")
                    + head.err_msg;
        } else if (errormsg.isEmpty()) {
            errormsg = QStringLiteral("科室信息撤销失败!");
        }
    } catch (const std::exception &e) {
        errormsg = dataaccess::userErrorText(e);
    }
    if (!errormsg.isEmpty()) {
        TzqkFunPack::MessageBox_Error(errormsg);
        return;
    }
    // With the flag cleared, the upload button accepts this department again. If only this write
    // fails, the withdrawal at the platform still stands, and the message says so.
    if (!YiBaoPeiZhi_KeShiShangChuanBiaoJi(*MyDataModule(), m_pUSD, deptsn, false))
        TzqkFunPack::MessageBox_Error(QStringLiteral("科室信息已从医保撤销，但本地标记失败:\r\n") + dataaccess::lastErrorText(*MyDataModule()));
    else
        TzqkFunPack::MessageBox_Information(QStringLiteral("科室信息撤销上传医保成功!"));
    openDepts(deptsn);
}
