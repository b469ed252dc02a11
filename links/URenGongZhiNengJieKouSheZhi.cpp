/*
 * Builds the settings dialog, fills it from the stored settings and writes it back on closing. A
 * value travels from the store through a provider object to the page edits and back: toPage goes
 * one way, fromPage the other, and m_pages keeps the widgets of each provider under its key. A
 * test or query also starts with fromPage, so it uses what is typed on screen before it is saved.
 * run and done share m_cancel and the visibility of Button_QuXiao, which marks a wait in progress.
 * buildUi must come first, since the other methods use the widgets it creates.
 */
#include "URenGongZhiNengJieKouSheZhi.h"

#include "URenGongZhiNengDefine.h"
#include "URenGongZhiNengHuiHuaFrm.h"
#include "URenGongZhiNeng_DeepSeek.h"
#include "URenGongZhiNeng_Doubao.h"
#include "URenGongZhiNeng_OpenAI.h"
#include "core/UIniCfgDataModule.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Keys of the provider pages; the same strings select the entry in m_pages and the object made by
// GouZaoAIDuiXiang. The constructor and save walk this list, but buildUi adds its tabs with
// separate calls, so a new provider needs both an entry here and a page there. A key without a
// page would have null widgets and nothing to load or save.
const QStringList kOrder{QStringLiteral("DeepSeek"), QStringLiteral("OpenAI"), QStringLiteral("Doubao"),
                         QStringLiteral("TongYong")};

// The page passed as parent owns the edit, so the pointers kept in YeMian are plain references and
// need no delete.
QLineEdit *edit(QWidget *parent, const QString &name, const QString &hint)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setToolTip(hint);
    return e;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed in an
    // edit could then click one and start a test.
    b->setAutoDefault(false);
    b->setMinimumWidth(110);
    return b;
}

// Clinic name for the test greeting, from the first G_AC01 row in LIUSHUISN order. Without a data
// module, or when the query throws a std::exception, the result is an empty string, so the test
// still runs and just greets without a name.
QString jiGouMingCheng()
{
    try {
        if (TMyDataModule *dm = MyDataModule())
            return dm->DBExecProc_LookupSingleton(
                         QStringLiteral("SELECT FIRST 1 JIGOUMINGCHENG FROM G_AC01 ORDER BY LIUSHUISN"),
                         QStringLiteral("VARCHAR"))
                .asString()
                .trimmed();
    } catch (const std::exception &) {
    }
    return QString();
}

} // namespace

TRenGongZhiNengJieKouSheZhi::TRenGongZhiNengJieKouSheZhi(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("人工智能(AI)服务接口设置"));
    buildUi();
    // A missing settings store is treated like an unset default.
    const QString moren = IniCfgDataModule
        ? IniCfgDataModule->ReadParamEntryString(TRenGongZhiNeng_FuZhuQi::KeyMoRenFuWuShang).asString().trimmed()
        : QString();
    TAIFuWuShangLieBiao list;
    TRenGongZhiNeng_FuZhuQi::KeYongFuWuShangLieBiao(&list);
    for (const auto &p : list)
        ComboBox_MoRenFuWuShang->addItem(p.second, p.first);
    // Must follow the loop that fills the list. A stored key that is not in the list gives -1 from
    // findData, which leaves the box without a selection; save then writes an empty default.
    ComboBox_MoRenFuWuShang->setCurrentIndex(ComboBox_MoRenFuWuShang->findData(moren));
    // The state at opening is kept so that save can tell whether the operator changed the switch.
    m_QiYongYuanZhi = TRenGongZhiNengHuiHuaFrm::ShiFouQiYong();
    CheckBox_QiYong->setChecked(m_QiYongYuanZhi);
    for (const QString &k : kOrder)
        toPage(k);
}

TRenGongZhiNengJieKouSheZhi::~TRenGongZhiNengJieKouSheZhi() = default;

// The order matters in two places: TabControl1 must exist before buildPage, which uses it as
// parent, and the pages must exist before the connects at the end, because buildPage creates the
// test and query buttons.
void TRenGongZhiNengJieKouSheZhi::buildUi()
{
    resize(900, 680);
    auto *root = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("人工智能(AI)服务接口设置"), this);
    QFont hf = heading->font();
    hf.setPointSize(hf.pointSize() + 5);
    hf.setBold(true);
    heading->setFont(hf);
    root->addWidget(heading);
    auto *note = new QLabel(
        QStringLiteral("(将你选择的人工智能服务相关配置信息，填写到下面，以便后续进行访问调用)  该设置仅对本机电脑有效"), this);
    note->setWordWrap(true);
    root->addWidget(note);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("默认选用的人工智能会话服务提供商"), this));
    ComboBox_MoRenFuWuShang = new QComboBox(this);
    ComboBox_MoRenFuWuShang->setObjectName(QStringLiteral("ComboBox_MoRenFuWuShang"));
    ComboBox_MoRenFuWuShang->setMinimumWidth(240);
    row->addWidget(ComboBox_MoRenFuWuShang);
    row->addStretch(1);
    root->addLayout(row);

    CheckBox_QiYong = new QCheckBox(QStringLiteral("本机构启用AI助手(对全机构所有电脑有效)"), this);
    CheckBox_QiYong->setObjectName(QStringLiteral("CheckBox_QiYong"));
    root->addWidget(CheckBox_QiYong);
    auto *leaves = new QLabel(QStringLiteral("启用后，提问内容会通过互联网发送到所选的AI服务商：手工输入的问题，或病人的性别、年龄和"
                                             "病历、处方文字(已去除姓名、身份证号、电话和卡号)。服务测试也会发送本机构名称。"
                                             "未启用时不发送任何内容。"),
                              this);
    leaves->setWordWrap(true);
    root->addWidget(leaves);

    TabControl1 = new QTabWidget(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    const QString maxHint = QStringLiteral("最大标记数,一般1024或2048");
    TabControl1->addTab(
        buildPage(QStringLiteral("DeepSeek"),
                  QStringLiteral("提供商的调用基础地址，如不设置则默认") + QString::fromLatin1(TDeepSeek_FuZhuQi::MoRenDiZhi),
                  QStringLiteral("你从DeepSeek申请的一个密匙,通过这个APIKey才能连接DeepSeek大模型服务"),
                  QStringLiteral("使用的模型的 ID。您可以使用  [deepseek-chat, deepseek-reasoner]"),
                  QStringLiteral("介于 1 到 8192 间的整数，限制一次请求中模型生成 completion 的最大 token 数"),
                  QStringLiteral("采样温度，介于 0 和 2 之间")),
        QStringLiteral("DeepSeek深度求索"));
    TabControl1->addTab(buildPage(QStringLiteral("OpenAI"),
                                  QStringLiteral("如不设置，则使用") + QString::fromLatin1(TOpenAI_FuZhuQi::MoRenDiZhi),
                                  QStringLiteral("你从OpenAI申请的一个密匙,通过这个APIKey才能连接OpenAI大模型服务"),
                                  QStringLiteral("使用的模型的 ID"), maxHint, QStringLiteral("采样温度，介于 0 和 2 之间")),
                        QStringLiteral("OpenAI"));
    TabControl1->addTab(buildPage(QStringLiteral("Doubao"),
                                  QStringLiteral("如不设置，默认使用") + QString::fromLatin1(TDoubao_FuZhuQi::MoRenDiZhi),
                                  QStringLiteral("你从豆包申请的一个密匙,通过这个APIKey才能连接豆包大模型服务"),
                                  QStringLiteral("使用的模型的 ID"), maxHint, QStringLiteral("采样温度，介于 0 和 1 之间")),
                        QStringLiteral("豆包-火山方舟"));
    TabControl1->addTab(buildPage(QStringLiteral("TongYong"), QStringLiteral("必须输入AI大模型服务商地址"),
                                  QStringLiteral("你从人工智能服务商申请的一个密匙,通过这个APIKey才能连接大模型服务"),
                                  QStringLiteral("使用的模型的 ID"), maxHint, QStringLiteral("采样温度")),
                        QStringLiteral("通用-AI兼容大模型"));
    TabControl1->addTab(buildNotes(), QStringLiteral("配置说明"));
    root->addWidget(TabControl1, 1);

    auto *bottom = new QHBoxLayout;
    Label_DengDai = new QLabel(QStringLiteral("正在等待AI服务响应..."), this);
    Label_DengDai->setObjectName(QStringLiteral("Label_DengDai"));
    Label_DengDai->hide();
    bottom->addWidget(Label_DengDai);
    Button_QuXiao = button(this, QStringLiteral("Button_QuXiao"), QStringLiteral("取消等待"));
    Button_QuXiao->hide();
    bottom->addWidget(Button_QuXiao);
    bottom->addStretch(1);
    Button_Exit = button(this, QStringLiteral("Button_Exit"), QStringLiteral("退出"));
    Button_Exit->setMinimumWidth(100);
    bottom->addWidget(Button_Exit);
    root->addLayout(bottom);

    // This only raises the flag. The provider object was given its address in run, and run itself
    // restores the widgets once the call returns.
    connect(Button_QuXiao, &QPushButton::clicked, this, [this] { m_cancel = true; });
    connect(Button_Exit, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    // Each connect below captures its own copy of this lambda, so it outlives buildUi. The clinic
    // name is looked up inside the inner lambda, which run calls only after the switch on screen
    // has been checked.
    auto test = [this](const QString &k) {
        run(k, [](TRenGongZhiNeng_FuZhuQi &p, QString &out) {
            return p.FuWuCeShi(QStringLiteral("你好,我是%1").arg(jiGouMingCheng()), out);
        });
    };
    connect(Button_CeShi_DeepSeek, &QPushButton::clicked, this, [test] { test(QStringLiteral("DeepSeek")); });
    connect(Button1, &QPushButton::clicked, this, [test] { test(QStringLiteral("OpenAI")); });
    connect(Button3, &QPushButton::clicked, this, [test] { test(QStringLiteral("Doubao")); });
    connect(Button4, &QPushButton::clicked, this, [test] { test(QStringLiteral("TongYong")); });
    connect(Button_KeYongMoXingLieBiao_DeepSeek, &QPushButton::clicked, this, [this] {
        run(QStringLiteral("DeepSeek"), [](TRenGongZhiNeng_FuZhuQi &p, QString &out) {
            // run hands over the base class, so the cast is valid only while the key given to run
            // matches the class named here. Changing one without the other is undefined behaviour;
            // the two queries below follow the same rule.
            return static_cast<TDeepSeek_FuZhuQi &>(p).KeYongMoXingLieBiao(out);
        });
    });
    connect(Button_YuEChaXun_DeepSeek, &QPushButton::clicked, this, [this] {
        run(QStringLiteral("DeepSeek"), [](TRenGongZhiNeng_FuZhuQi &p, QString &out) {
            return static_cast<TDeepSeek_FuZhuQi &>(p).YuEChaXun(out);
        });
    });
    connect(Button2, &QPushButton::clicked, this, [this] {
        run(QStringLiteral("OpenAI"), [](TRenGongZhiNeng_FuZhuQi &p, QString &out) {
            return static_cast<TOpenAI_FuZhuQi &>(p).KeYongMoXingLieBiao(out);
        });
    });
}

// Builds one provider tab and records its widgets in m_pages under k. The key also forms the
// object names, so "OpenAI" gives Edit_OpenAI_BaseURL and Memo_CeShi_OpenAI; renaming a key
// renames the widgets too.
QWidget *TRenGongZhiNengJieKouSheZhi::buildPage(const QString &k, const QString &baseHint, const QString &keyHint,
                                                const QString &modelHint, const QString &maxTokenHint,
                                                const QString &temperatureHint)
{
    auto *page = new QWidget(TabControl1);
    auto *lay = new QHBoxLayout(page);
    auto *form = new QFormLayout;
    // Creates the entry on first use. The reference stays good for the rest of the method because
    // nothing else is inserted into the hash meanwhile.
    YeMian &y = m_pages[k];
    y.biaoshi = k;
    y.BaseURL = edit(page, QStringLiteral("Edit_%1_BaseURL").arg(k), baseHint);
    y.BaseURL->setPlaceholderText(QStringLiteral("(选填)"));
    y.BaseURL->setClearButtonEnabled(true);
    form->addRow(QStringLiteral("服务地址BaseURL"), y.BaseURL);
    y.APIKey = edit(page, QStringLiteral("Edit_%1_APIKey").arg(k), keyHint);
    y.APIKey->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("调用密匙APIKey"), y.APIKey);
    y.Model = edit(page, QStringLiteral("Edit_%1_Model").arg(k), modelHint);
    form->addRow(QStringLiteral("使用模型Model"), y.Model);
    y.MaxToken = edit(page, QStringLiteral("Edit_%1_MaxToken").arg(k), maxTokenHint);
    form->addRow(QStringLiteral("最大标记MaxToken"), y.MaxToken);
    y.Temperature = edit(page, QStringLiteral("Edit_%1_Temperature").arg(k), temperatureHint);
    form->addRow(QStringLiteral("温度Temperature"), y.Temperature);
    // From here on the fields depend on the provider. An edit that is not created stays null in
    // YeMian, and fromPage and toPage skip it.
    if (k == QLatin1String("DeepSeek")) {
        y.BalanceQueryURL = edit(page, QStringLiteral("Edit_DeepSeek_BalanceQueryURL"),
                                 QStringLiteral("如不设置，则使用") + QString::fromLatin1(TDeepSeek_FuZhuQi::MoRenYuEDiZhi));
        y.BalanceQueryURL->setPlaceholderText(QStringLiteral("(选填)"));
        form->addRow(QStringLiteral("账户余额查询URL"), y.BalanceQueryURL);
    }
    if (k == QLatin1String("DeepSeek") || k == QLatin1String("OpenAI")) {
        const QString def = k == QLatin1String("DeepSeek") ? QString::fromLatin1(TDeepSeek_FuZhuQi::MoRenMoXingDiZhi)
                                                           : QString::fromLatin1(TOpenAI_FuZhuQi::MoRenMoXingDiZhi);
        y.ModelsQueryURL =
            edit(page, QStringLiteral("Edit_%1_ModelsQueryURL").arg(k), QStringLiteral("如不设置，则使用") + def);
        y.ModelsQueryURL->setPlaceholderText(QStringLiteral("(选填)"));
        form->addRow(QStringLiteral("列举可用模型URL"), y.ModelsQueryURL);
    }
    if (k == QLatin1String("OpenAI")) {
        y.OrganID = edit(page, QStringLiteral("Edit_OpenAI_OrganID"),
                         QStringLiteral("按照OpenAI要求，你必须属于某一个组织。可到OpenAI官网进行操作"));
        form->addRow(QStringLiteral("你所在组织ID"), y.OrganID);
    }
    auto *buttons = new QHBoxLayout;
    // The button is taken as a reference to the member pointer, so the assignment sets the member
    // that buildUi connects later.
    auto add = [&](QPushButton *&b, const QString &name, const QString &text) {
        b = button(page, name, text);
        buttons->addWidget(b);
    };
    // The last branch takes any other key and sets Button4, so a further provider needs its own
    // branch or it would replace the button of the general page.
    if (k == QLatin1String("DeepSeek")) {
        add(Button_CeShi_DeepSeek, QStringLiteral("Button_CeShi_DeepSeek"), QStringLiteral("服务测试"));
        add(Button_YuEChaXun_DeepSeek, QStringLiteral("Button_YuEChaXun_DeepSeek"), QStringLiteral("余额查询"));
        add(Button_KeYongMoXingLieBiao_DeepSeek, QStringLiteral("Button_KeYongMoXingLieBiao_DeepSeek"),
            QStringLiteral("列举可用模型"));
    } else if (k == QLatin1String("OpenAI")) {
        add(Button1, QStringLiteral("Button1"), QStringLiteral("服务测试"));
        add(Button2, QStringLiteral("Button2"), QStringLiteral("列举可用模型"));
    } else if (k == QLatin1String("Doubao"))
        add(Button3, QStringLiteral("Button3"), QStringLiteral("服务测试"));
    else
        add(Button4, QStringLiteral("Button4"), QStringLiteral("服务测试"));
    buttons->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addLayout(buttons);
    if (k == QLatin1String("TongYong")) {
        auto *hint = new QLabel(QStringLiteral("大多数AI人工智能大模型，会兼容OpenAI的接口标准。如果你使用了其他AI大模型服务，"
                                               "可以把他们的服务地址，你的调用密匙Key输入到这里，进行调用。"),
                                page);
        hint->setWordWrap(true);
        left->addWidget(hint);
    }
    left->addStretch(1);
    lay->addLayout(left, 1);
    // Receives the result of each test or query of this page; run clears it at the start and fills
    // it at the end.
    y.Memo = new QPlainTextEdit(page);
    y.Memo->setObjectName(QStringLiteral("Memo_CeShi_%1").arg(k));
    y.Memo->setReadOnly(true);
    y.Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    lay->addWidget(y.Memo, 1);
    return page;
}

// Fixed help text. It has no entry in m_pages, so loading and saving pass it by.
QWidget *TRenGongZhiNengJieKouSheZhi::buildNotes()
{
    auto *memo = new QPlainTextEdit(TabControl1);
    memo->setObjectName(QStringLiteral("Memo_PeiZhiShuoMing"));
    memo->setReadOnly(true);
    memo->setPlainText(QStringList{
        QStringLiteral("1.你可以根据你自己的喜好，选择一个AI大模型厂商。"),
        QStringLiteral("2.如果选择谷歌、OpenAI这类厂商，需要确保你的网络能够连接过去，并且对方没有限制你的使用。"),
        QStringLiteral("3.部分厂商有免费服务，或者免费额度，或则免费模型使用。当然也有收费模型服务，AI费用是由你选择的大模型服务商收取，本软件不收费费用。"),
        QStringLiteral("4.关于密匙APIKey：选择厂商后，进入厂商的注册页面，注册登陆，可以申请一个APIkey，软件使用它连接到大模型厂商。发起提问时，厂商根据APIKey进行扣费，这个需要私人保管好，切勿泄露，可能会被封号。"),
        QStringLiteral("5.关于模型：每个厂商都会提供一个或多个模型。不同模型擅长的行业和场景不同。在厂商的登陆页面后，可以找到你需要的模型的名称。"),
        QStringLiteral("6.关于最大标记MaxToken：一般1024或2048。值越大，支持的文本越大越全，相应扣费越多。"),
        QStringLiteral("7.关于温度Temperature：一般0.8，值越大推理就越开放，值越小推理就越聚焦。"),
        QStringLiteral("8.将这些值填写到配置空格里面，软件里面就可以直接连接大模型服务发起AI会话。")}
                           .join(u'\n'));
    return memo;
}

// Makes a new provider object from the page as it stands, without reading the store. The caller
// owns the object: run uses it for one call, save to store the page.
std::unique_ptr<TRenGongZhiNeng_FuZhuQi> TRenGongZhiNengJieKouSheZhi::fromPage(const QString &k) const
{
    std::unique_ptr<TRenGongZhiNeng_FuZhuQi> p = TRenGongZhiNeng_FuZhuQi::GouZaoAIDuiXiang(k);
    const YeMian &y = m_pages[k];
    // A field without an edit keeps the value the new object started with. Blanks around a pasted
    // address or key are cut off.
    auto take = [](QLineEdit *e, QString &field) {
        if (e)
            field = e->text().trimmed();
    };
    take(y.BaseURL, p->Conf_BaseURL);
    take(y.APIKey, p->Conf_APIKey);
    take(y.Model, p->Conf_Model);
    take(y.MaxToken, p->Conf_MaxToken);
    take(y.Temperature, p->Conf_Temperature);
    take(y.BalanceQueryURL, p->Conf_BalanceQueryURL);
    take(y.ModelsQueryURL, p->Conf_ModelsQueryURL);
    take(y.OrganID, p->Conf_OrganID);
    return p;
}

// The reverse of fromPage: reads the stored settings into a temporary provider object and copies
// them to the edits. It replaces whatever is typed there, so it belongs to opening the dialog.
void TRenGongZhiNengJieKouSheZhi::toPage(const QString &k)
{
    std::unique_ptr<TRenGongZhiNeng_FuZhuQi> p = TRenGongZhiNeng_FuZhuQi::GouZaoAIDuiXiang(k);
    p->DuQuPeiZhi();
    const YeMian &y = m_pages[k];
    auto put = [](QLineEdit *e, const QString &field) {
        if (e)
            e->setText(field);
    };
    put(y.BaseURL, p->Conf_BaseURL);
    put(y.APIKey, p->Conf_APIKey);
    put(y.Model, p->Conf_Model);
    put(y.MaxToken, p->Conf_MaxToken);
    put(y.Temperature, p->Conf_Temperature);
    put(y.BalanceQueryURL, p->Conf_BalanceQueryURL);
    put(y.ModelsQueryURL, p->Conf_ModelsQueryURL);
    put(y.OrganID, p->Conf_OrganID);
}

// The result always goes to the memo of the same page, whether the call was refused, failed or
// succeeded. The caller gets nothing back.
void TRenGongZhiNengJieKouSheZhi::run(const QString &k,
                                      const std::function<bool(TRenGongZhiNeng_FuZhuQi &, QString &)> &call)
{
    const YeMian &y = m_pages[k];
    y.Memo->clear();
    // the switch on screen decides: the operator sees what he is about to allow
    if (!CheckBox_QiYong->isChecked()) {
        y.Memo->setPlainText(QStringLiteral("操作失败!\n") + TRenGongZhiNengHuiHuaFrm::WeiQiYongShuoMing()
                             + QStringLiteral("(勾选“本机构启用AI助手”后再测试)"));
        return;
    }
    std::unique_ptr<TRenGongZhiNeng_FuZhuQi> p = fromPage(k);
    // Cleared before each call, or a cancel left from the previous wait would end this one at
    // once. The provider keeps a pointer to the flag, and being local to this method it is gone
    // before the dialog is.
    m_cancel = false;
    p->SheZhiQuXiao(&m_cancel);
    // Events are still handled during the wait, so without this a second test could start inside
    // the first and reset the shared flag, or the switch could change under a running call.
    TabControl1->setEnabled(false);
    Button_Exit->setEnabled(false);
    ComboBox_MoRenFuWuShang->setEnabled(false);
    CheckBox_QiYong->setEnabled(false);
    Label_DengDai->show();
    // Showing this button is also what tells done that a wait is running, so it has to be visible
    // before the call and hidden after it.
    Button_QuXiao->show();
    QString out;
    const bool ok = call(*p, out);
    Label_DengDai->hide();
    Button_QuXiao->hide();
    TabControl1->setEnabled(true);
    Button_Exit->setEnabled(true);
    ComboBox_MoRenFuWuShang->setEnabled(true);
    CheckBox_QiYong->setEnabled(true);
    // Provider texts may use CR LF line ends; both they and the failure heading are brought to
    // plain LF for the memo.
    QString shown = ok ? out : QStringLiteral("操作失败!\r\n") + out;
    y.Memo->setPlainText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Writes the settings of this workstation first and the clinic switch last, so a database error
// costs only the switch. The error is shown but does not stop the dialog from closing.
void TRenGongZhiNengJieKouSheZhi::save()
{
    if (m_saved)
        return;
    // Set before the writing starts, so that a repeated or nested close does not save again, even
    // after an error.
    m_saved = true;
    if (IniCfgDataModule)
        IniCfgDataModule->WriteParamEntryString(TRenGongZhiNeng_FuZhuQi::KeyMoRenFuWuShang,
                                                ComboBox_MoRenFuWuShang->currentIndex() < 0
                                                    ? QString()
                                                    : ComboBox_MoRenFuWuShang->currentData().toString());
    // All pages are written, including those the operator did not touch.
    for (const QString &k : kOrder)
        fromPage(k)->BaoCunPeiZhi();
    // The database is written only for a real change. Opening and closing the dialog with the
    // switch untouched therefore needs no connection and does not overwrite a change made
    // meanwhile on another computer.
    if (CheckBox_QiYong->isChecked() != m_QiYongYuanZhi) {
        TMyDataModule *dm = MyDataModule();
        if (!dm || !dm->RenGongZhiNeng_SheZhiQiYong(m_pUSD, CheckBox_QiYong->isChecked()))
            TzqkFunPack::MessageBox_Error(QStringLiteral("本机构AI助手开关保存失败: %1")
                                              .arg(dm ? dm->LastErrorText() : QStringLiteral("未连接数据库")));
    }
}

// A close during a wait is used up by the cancel: the dialog stays open, and it takes another
// close, after run has hidden the button, to save and leave.
void TRenGongZhiNengJieKouSheZhi::done(int r)
{
    // there is no cancel: every way of closing saves every page
    if (Button_QuXiao->isVisible()) {
        m_cancel = true; // a close while waiting gives the wait up first
        return;
    }
    save();
    // Comes after save, which still reads the widgets.
    GLO_ChuangKou_DuiHuaKuang::done(r);
}
