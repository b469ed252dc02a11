/*
 * Runs a report window with two tabs: one shows a paper form, the other lists the stored reports.
 * The derived class supplies the form, the checks and the texts through virtual methods, and
 * JianLi builds everything once that class exists. A column table drives the work between controls
 * and database: m_bianma clears, fills and reads the controls it names, and m_query reads the list
 * and whole rows. m_state remembers which report, version, author and patient the form stands for.
 * Creating or opening a report clears it first and then sets it, and saving sends it along and
 * takes it back. Picture and print both start from the same snapshot of the report area.
 */
#include "UBaoGaoBiaoDanFrm.h"

#include "core/UGloMessage.h"
#include "core/UGlobalDefine.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_GongWeiBaoGao.h"
#include "printing/UFrame_PRN.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The form is drawn twice its screen size into the picture, so that printed on A4 its small
// captions stay sharp.
constexpr qreal kKuaiZhaoBeiShu = 2.0;
} // namespace

// Only stores the configuration and sets up the query; no widget exists until JianLi has run. The
// column table is dereferenced in the initialiser list, so peizhi.lie must already be set here.
TBaoGaoBiaoDanFrm::TBaoGaoBiaoDanFrm(QWidget *Owner, TmyUserSecurityData &usd, const TBaoGaoBiaoDanPeiZhi &peizhi)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_peizhi(peizhi),
      m_query(*MyDataModule(), peizhi.table, *peizhi.lie, peizhi.liebiaoSelect)
{
    setWindowTitle(peizhi.caption);
    // Closing destroys the window, so it has to be created on the heap and pointers to it end with
    // the close. Both exit buttons rely on this by calling close().
    setAttribute(Qt::WA_DeleteOnClose);
}

TBaoGaoBiaoDanFrm::~TBaoGaoBiaoDanFrm()
{
    // Counterpart of the cSuoLueTu_DaKai message that JianLi sends as its last step.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// Kept out of the constructor because buildFormTab calls the pure virtual JianLiBaoGaoQu, which
// can't reach the derived class while the base part is still being constructed. Call it once, from
// the derived constructor.
void TBaoGaoBiaoDanFrm::JianLi()
{
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(m_peizhi.caption, this);
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    tf.setBold(true);
    title->setFont(tf);
    root->addWidget(title);
    Tabs = new QTabWidget(this);
    root->addWidget(Tabs, 1);
    buildFormTab();
    buildListTab();
    // Needs the finished report area, since it works on the controls found there; it must stay
    // after buildFormTab. QingKongBaoGao, save and open all use m_bianma without a null check.
    m_bianma = std::make_unique<TBaoGaoBianMa>(*m_peizhi.lie, BaoGaoQu);
    m_bianma->SheZhiShuRuGuiZe();
    // all radio buttons share the report area as parent: each answer group is its own
    // exclusive group, and the shown sex is not an answer
    for (const TBaoGaoLie &l : *m_peizhi.lie) {
        if (l.kind != TBaoGaoLieZhongLei::DanXuan)
            continue;
        // Without groups of their own, Qt would treat all radio buttons under one parent as a
        // single exclusive set, and answering one question would clear the answer to another. A
        // name with no matching button is skipped.
        auto *g = new QButtonGroup(this);
        for (const QString &b : l.buttons)
            if (auto *button = Kong<QAbstractButton>(b))
                g->addButton(button);
    }
    auto *nan = Kong<QRadioButton>(QStringLiteral("RadioButton_BR_XingBie_Nan"));
    auto *nv = Kong<QRadioButton>(QStringLiteral("RadioButton_BR_XingBie_Nv"));
    if (nan && nv) {
        auto *g = new QButtonGroup(this);
        g->addButton(nan);
        g->addButton(nv);
        // Disabled buttons can still be checked from code, so SheXingBie sets them while the user
        // can't.
        nan->setEnabled(false);
        nv->setEnabled(false);
    }
    resize(1280, 720);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

void TBaoGaoBiaoDanFrm::buildFormTab()
{
    TabItem_BaoGao = new QWidget(Tabs);
    TabItem_BaoGao->setObjectName(m_peizhi.formTab);
    auto *v = new QVBoxLayout(TabItem_BaoGao);
    auto *bar = new QHBoxLayout;
    Button_XuanBingRen = new QPushButton(QStringLiteral("创建新报告"), TabItem_BaoGao);
    Button3 = new QPushButton(QStringLiteral("报告转图片 "), TabItem_BaoGao);
    Button_Save = new QPushButton(QStringLiteral("保存报告"), TabItem_BaoGao);
    Button4 = new QPushButton(QStringLiteral("打印该报告"), TabItem_BaoGao);
    Button2 = new QPushButton(QStringLiteral("退出"), TabItem_BaoGao);
    for (QPushButton *b : {Button_XuanBingRen, Button3, Button_Save, Button4})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(Button2);
    v->addLayout(bar);

    ScrollBox = new QScrollArea(TabItem_BaoGao);
    ScrollBox->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The area keeps its own size and is scrolled instead of being squeezed into the window, so
    // the layout of the paper does not depend on the window size.
    ScrollBox->setWidgetResizable(false);
    // Created without a parent because ScrollBox->setWidget takes ownership below. It must exist
    // before JianLiBaoGaoQu runs, as the helpers create their controls on it and Kong searches it.
    BaoGaoQu = new QWidget;
    BaoGaoQu->setObjectName(m_peizhi.baoGaoQu);
    // the paper form: black on white whatever the skin
    BaoGaoQu->setAutoFillBackground(true);
    QPalette pal = BaoGaoQu->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    BaoGaoQu->setPalette(pal);
    // The first selector matches by object name, so %1 must be the same text that was given to
    // setObjectName above.
    BaoGaoQu->setStyleSheet(QStringLiteral(
        "QWidget#%1 { background: white; } "
        "QLabel { color: black; background: transparent; } "
        "QLineEdit, QPlainTextEdit { color: black; background: white; border: none; "
        "border-bottom: 1px solid #555; } "
        "QPlainTextEdit { border: 1px solid #555; } "
        "QLineEdit:read-only { color: #222; background: #f4f4f4; }")
                                .arg(m_peizhi.baoGaoQu));
    JianLiBaoGaoQu(BaoGaoQu);
    // With setWidgetResizable off nothing else gives the area its size, so it takes the size of
    // its finished layout before it goes into the scroll area.
    BaoGaoQu->adjustSize();
    ScrollBox->setWidget(BaoGaoQu);
    v->addWidget(ScrollBox, 1);
    Tabs->addTab(TabItem_BaoGao, m_peizhi.formTabText);

    connect(Button_XuanBingRen, &QPushButton::clicked, this, &TBaoGaoBiaoDanFrm::Button_XuanBingRenClick);
    connect(Button_Save, &QPushButton::clicked, this, &TBaoGaoBiaoDanFrm::Button_SaveClick);
    connect(Button3, &QPushButton::clicked, this, &TBaoGaoBiaoDanFrm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TBaoGaoBiaoDanFrm::Button4Click);
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
}

void TBaoGaoBiaoDanFrm::buildListTab()
{
    TabItem_ChaXun = new QWidget(Tabs);
    TabItem_ChaXun->setObjectName(QStringLiteral("TabItem_ChaXun"));
    auto *v = new QVBoxLayout(TabItem_ChaXun);
    ChaXunYe.build(TabItem_ChaXun, v, &m_pUSD, m_peizhi.riQi1, m_peizhi.riQi2, QStringLiteral("执行查询"),
                   QStringLiteral("StringGrid_ChaXun"), m_peizhi.xingMingLie);
    // These members are shortcuts to controls that ChaXunYe.build has created, so they can only be
    // taken after that call.
    DateEdit_Dt1 = ChaXunYe.DateEdit_Dt1;
    DateEdit_Dt2 = ChaXunYe.DateEdit_Dt2;
    Button_ChaXun = ChaXunYe.Button_ChaXun;
    // The chosen patient is kept in this edit's Tag, which ChaXunBingRen reads for the query.
    Edit_ChaXunBingRenXingMing = ChaXunYe.TianJiaXuanZe(QStringLiteral("指定病人"), QStringLiteral("(无)"));
    CornerButton_ZhiDingJiaoFeiRen = Edit_ChaXunBingRenXingMing->Button;
    Button1 = new QPushButton(QStringLiteral("退出"), ChaXunYe.box);
    ChaXunYe.TianJiaAnNiu(Button1);
    CornerButton_ExportToXls = ChaXunYe.Button_DaoChu;
    // the list has no summary: its place shows the heading
    ChaXunYe.SheZongJi(m_peizhi.listHeading);
    Button_WenShuGuanHu = new QPushButton(m_peizhi.shanChu, TabItem_ChaXun);
    Button5 = new QPushButton(m_peizhi.daKai, TabItem_ChaXun);
    ChaXunYe.bar->addWidget(Button_WenShuGuanHu);
    ChaXunYe.bar->addWidget(Button5);
    Tabs->addTab(TabItem_ChaXun, m_peizhi.listTabText);

    connect(Button_ChaXun, &QPushButton::clicked, this, &TBaoGaoBiaoDanFrm::Button_ChaXunClick);
    connect(CornerButton_ZhiDingJiaoFeiRen, &QPushButton::clicked, this,
            &TBaoGaoBiaoDanFrm::CornerButton_ZhiDingJiaoFeiRenClick);
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    connect(Button_WenShuGuanHu, &QPushButton::clicked, this, &TBaoGaoBiaoDanFrm::Button_WenShuGuanHuClick);
    connect(Button5, &QPushButton::clicked, this, &TBaoGaoBiaoDanFrm::Button5Click);
    connect(StringGrid_ChaXun.view, &QAbstractItemView::doubleClicked, this, &TBaoGaoBiaoDanFrm::Button5Click);
}

// ---- paper-form helpers

QLineEdit *TBaoGaoBiaoDanFrm::BianJi(const QString &name, int width)
{
    auto *e = new QLineEdit(BaoGaoQu);
    e->setObjectName(name);
    // A width of 0, the default, leaves the size to the layout.
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

QLabel *TBaoGaoBiaoDanFrm::BiaoQian(const QString &text)
{
    return new QLabel(text, BaoGaoQu);
}

QRadioButton *TBaoGaoBiaoDanFrm::DanXuan(const QString &name, const QString &text)
{
    auto *b = new QRadioButton(text, BaoGaoQu);
    b->setObjectName(name);
    return b;
}

QCheckBox *TBaoGaoBiaoDanFrm::FuXuan(const QString &name, const QString &text)
{
    auto *b = new QCheckBox(text, BaoGaoQu);
    b->setObjectName(name);
    return b;
}

QHBoxLayout *TBaoGaoBiaoDanFrm::Hang(QVBoxLayout *into, const QList<QWidget *> &widgets)
{
    auto *h = new QHBoxLayout;
    h->setSpacing(6);
    for (QWidget *w : widgets)
        h->addWidget(w);
    h->addStretch();
    into->addLayout(h);
    return h;
}

QGridLayout *TBaoGaoBiaoDanFrm::PaiLie(QVBoxLayout *into, const QList<QWidget *> &widgets, int columns, int unit)
{
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    int r = 0, c = 0;
    for (QWidget *w : widgets) {
        // Rounds the width up to whole columns: with unit 40, a widget 95 wide gets (95 + 39) / 40
        // = 3 columns. The bounds keep the span between 1 and the full row, so an overlong widget
        // still fits on a row of its own.
        const int span = qBound(1, (w->sizeHint().width() + unit - 1) / unit, columns);
        // Starts a new row when the widget would stick out: with 12 columns, position 10 and span
        // 3 it moves to column 0 of the next row.
        if (c + span > columns) {
            ++r;
            c = 0;
        }
        g->addWidget(w, r, c, 1, span);
        c += span;
    }
    // Gives columns their unit width even where no widget needs it, so that the spans computed
    // above match real pixels.
    for (int i = 0; i < columns; ++i)
        g->setColumnMinimumWidth(i, unit);
    into->addLayout(g);
    return g;
}

QFrame *TBaoGaoBiaoDanFrm::XianTiao()
{
    auto *line = new QFrame(BaoGaoQu);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: black; background: black;"));
    line->setFixedHeight(1);
    return line;
}

QLabel *TBaoGaoBiaoDanFrm::BiaoTi(const QString &text)
{
    auto *l = new QLabel(text, BaoGaoQu);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QString TBaoGaoBiaoDanFrm::WenBen(const QString &editName) const
{
    // A missing edit reads the same as an empty one, so a misspelled name shows up as blank text
    // and not as an error.
    auto *e = Kong<QLineEdit>(editName);
    return e ? e->text().trimmed() : QString();
}

void TBaoGaoBiaoDanFrm::SheWenBen(const QString &editName, const QString &text)
{
    if (auto *e = Kong<QLineEdit>(editName))
        e->setText(text);
}

void TBaoGaoBiaoDanFrm::SheXingBie(const QString &xb)
{
    auto *nan = Kong<QRadioButton>(QStringLiteral("RadioButton_BR_XingBie_Nan"));
    auto *nv = Kong<QRadioButton>(QStringLiteral("RadioButton_BR_XingBie_Nv"));
    if (!nan || !nv)
        return;
    // Checking one button clears the other through the exclusive group made in JianLi. An empty
    // text also ends in the second branch.
    if (xb.trimmed() == QStringLiteral("男"))
        nan->setChecked(true);
    else
        nv->setChecked(true);
}

void TBaoGaoBiaoDanFrm::ZhiDu(const QStringList &names)
{
    // Looks up QLineEdit only; other kinds of control and unknown names are passed over.
    for (const QString &n : names)
        if (auto *e = Kong<QLineEdit>(n))
            e->setReadOnly(true);
}

// ---- the form

void TBaoGaoBiaoDanFrm::QingKongBaoGao()
{
    // The default state has liushuisn -1, so a save after this is a save of a report not yet
    // stored. Callers set the new state after this call, never before, or it would be lost.
    m_state = TZhuangTai();
    m_bianma->QingKong();
}

void TBaoGaoBiaoDanFrm::Button_XuanBingRenClick()
{
    TzqkParam &ps = GlobalZqkParam();
    // The parameter object is shared by the whole program, so leftovers of an earlier dialog are
    // cleared before use.
    ps.EmptyValue();
    ps.val2 = false; // sealed archives are not offered
    // Any result but 1 leaves the report on the form untouched, because clearing happens only
    // after a choice.
    if (TMyDataModule::ShowCaseListBox(this, &m_pUSD, ps) != 1)
        return;
    const qint64 id = ps.val1.asInt64();
    const TPatientData pd = MyDataModule()->RenYuan_DuQuDangAn(id, m_pUSD);
    QingKongBaoGao();
    m_state.zuozhe = m_pUSD.UserSN;
    // an archive removed meanwhile leaves no patient: the save is then refused
    m_state.bingren = pd.aac001.isEmpty() ? 0 : pd.aac001.asInt64();
    TianXinBaoGao(pd);
}

void TBaoGaoBiaoDanFrm::Button_SaveClick()
{
    const QString refusal = JianCha();
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    _GongWeiBaoGaoRec rec;
    rec.LIUSHUISN = m_state.liushuisn;
    rec.R_GUID = m_state.guid;
    rec.R_LASTMODIFYTIME = m_state.banben;
    // Author and patient come from m_state and not from the operator at the time of saving, so an
    // opened report goes out with the author read from its row.
    rec.ZiDuan = m_bianma->BangDingZhi(QDateTime::currentDateTime(), m_state.zuozhe, m_state.bingren);
    TMyDataModule *dm = MyDataModule();
    // On failure m_state stays as it was, and the user can correct the form and save again.
    if (!dm->GongWeiBaoGao_BaoCun(m_pUSD, m_peizhi.table, rec)) {
        TzqkFunPack::MessageBox_Error(dm->FailureMessage());
        return;
    }
    // Takes over key, GUID and modify time as rec holds them after the save, so the next save of
    // this form refers to the same stored report and its latest version.
    m_state.liushuisn = rec.LIUSHUISN;
    m_state.guid = rec.R_GUID;
    m_state.banben = rec.R_LASTMODIFYTIME;
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

// ---- the list

void TBaoGaoBiaoDanFrm::Button_ChaXunClick()
{
    // The query is passed as a function that reads the dates and the patient when it is run.
    ChaXunYe.ZhiXing(
        [this] { return m_query.LieBiao(DateEdit_Dt1->date(), DateEdit_Dt2->date(), ChaXunBingRen()); },
        m_peizhi.liebiaoLie,
        {{QStringLiteral("*"), QStringLiteral("yyyy-MM-dd")}});
}

void TBaoGaoBiaoDanFrm::CornerButton_ZhiDingJiaoFeiRenClick()
{
    // Only changes the filter; this handler does not start a query itself.
    Edit_ChaXunBingRenXingMing->XuanBingRen(&m_pUSD);
}

int TBaoGaoBiaoDanFrm::currentListRow() const
{
    return StringGrid_ChaXun.currentRow();
}

void TBaoGaoBiaoDanFrm::Button5Click()
{
    const int row = currentListRow();
    if (row < 0)
        return;
    const qint64 key = StringGrid_ChaXun.model->dataSet().value(row, QStringLiteral("LIUSHUISN")).toLongLong();
    // Reads the whole row again by key, since the list holds only its own columns and may be out
    // of date.
    const fb::DataSet ds = m_query.QuanHang(key);
    if (ds.isEmpty()) {
        // deleted by another workstation since the list was read: the form keeps what it shows
        TzqkFunPack::MessageBox_Error(QStringLiteral("该报告已被删除(可能是其他工作站所为),无法打开!"));
        Button_ChaXunClick();
        return;
    }
    // Placed after the check for a vanished row, so a failed open does not wipe the form.
    QingKongBaoGao();
    m_state.bingren = ds.value(0, QStringLiteral("BINGRENSN")).toLongLong();
    m_state.zuozhe = ds.value(0, QStringLiteral("USERSN")).toLongLong();
    // Runs before TianChong, so where both write the same control the stored report value wins.
    TianLieBiaoXinXi(row);
    m_bianma->TianChong(ds, 0);
    m_state.liushuisn = ds.value(0, QStringLiteral("LIUSHUISN")).toLongLong();
    m_state.guid = ds.value(0, QStringLiteral("R_GUID")).toString().trimmed();
    m_state.banben = ds.value(0, QStringLiteral("R_LASTMODIFYTIME")).toDateTime();
    TzqkFunPack::SwitchToTabWithTransition(Tabs, TabItem_BaoGao);
}

void TBaoGaoBiaoDanFrm::Button_WenShuGuanHuClick()
{
    const int row = currentListRow();
    if (row < 0)
        return;
    if (TzqkFunPack::MessageBox_Confirm(ShanChuQueRen(row)) != TzqkFunPack::mrYes)
        return;
    const qint64 key = StringGrid_ChaXun.model->dataSet().value(row, QStringLiteral("LIUSHUISN")).toLongLong();
    TMyDataModule *dm = MyDataModule();
    if (!dm->GongWeiBaoGao_ShanChu(m_pUSD, m_peizhi.table, key))
        TzqkFunPack::MessageBox_Error(dm->FailureMessage());
    // Runs after success and failure alike, so the list shows what the database now holds.
    Button_ChaXunClick();
}

// ---- picture and print

QImage TBaoGaoBiaoDanFrm::KuaiZhao()
{
    // Takes the full layout size, so the picture holds the whole form and not just the part
    // scrolled into view.
    BaoGaoQu->adjustSize();
    // the prompts of empty edits are help on screen, not content of the paper
    QVector<QPair<QLineEdit *, QString>> prompts;
    for (QLineEdit *e : BaoGaoQu->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly))
        if (!e->placeholderText().isEmpty()) {
            prompts.append({e, e->placeholderText()});
            e->setPlaceholderText(QString());
        }
    // An area of 800 x 1100 gives an image of 1600 x 2200 pixels. The device pixel ratio of 2 lets
    // the painter go on using the 800 x 1100 coordinates, so render fills the image at double
    // sharpness.
    QImage img((QSizeF(BaoGaoQu->size()) * kKuaiZhaoBeiShu).toSize(), QImage::Format_RGB32);
    img.setDevicePixelRatio(kKuaiZhaoBeiShu);
    img.fill(Qt::white);
    QPainter p(&img);
    BaoGaoQu->render(&p);
    p.end();
    for (const auto &pr : prompts)
        pr.first->setPlaceholderText(pr.second);
    // Back to 1, so that whoever saves or prints the image sees its plain pixel size and does not
    // halve it.
    img.setDevicePixelRatio(1.0);
    return img;
}

QString TBaoGaoBiaoDanFrm::TuPianMoRenMing() const
{
    return TBaoGaoBianMa::AnQuanWenJianMing(TuPianMingZi()) + QStringLiteral(".JPG");
}

void TBaoGaoBiaoDanFrm::Button3Click()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("输入要另存的图片文件名"),
                                                      QDir(folder).filePath(TuPianMoRenMing()),
                                                      QStringLiteral("JPEG或PNG图像 (*.JPG *.JPEG *.PNG)"));
    if (!path.isEmpty())
        BaoCunTuPian(path);
}

bool TBaoGaoBiaoDanFrm::BaoCunTuPian(const QString &path)
{
    QString file = path;
    // A name without a suffix such as "abc" becomes "abc.JPG". PNG is written only for the suffix
    // PNG in upper or lower case; other suffixes get JPEG data.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".JPG");
    const QString suffix = QFileInfo(file).suffix().toUpper();
    const QByteArray format = suffix == QLatin1String("PNG") ? QByteArray("PNG") : QByteArray("JPG");
    QImageWriter writer(file, format);
    if (format == "JPG")
        writer.setQuality(92);
    if (!writer.write(KuaiZhao())) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!\r\n") + writer.errorString());
        return false;
    }
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    return true;
}

void TBaoGaoBiaoDanFrm::Button4Click()
{
    // Taken before the print frame is created. That frame lives only until the handler returns,
    // because the unique_ptr deletes it then, although this window is also its parent.
    const QImage picture = KuaiZhao();
    std::unique_ptr<TFrame_PRN> frame(TFrame_PRN::GouZaoDaYinDuiXiang(this, QStringLiteral("通用图片打印")));
    if (!frame) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("本程序没有通用图片打印的打印格式,无法打印!"));
        return;
    }
    frame->hide();
    frame->DaYinShuJu(&m_pUSD, -1, {TValue(QString()), TValue(QString()), TValue::fromRecord(picture)});
}
