/*
 * Shows one set of clinic data in two forms: a plain panel built at once and a Qt Quick 3D scene
 * built after the panel first paints. Texts, view and portrait are kept in members, and the push
 * methods copy them to the forms that exist, so a scene that comes late or goes away loses
 * nothing. AttachToData fills the members from the operator, settings and database. One event
 * filter turns presses into menus, drags into view changes and double clicks into recounts. Both
 * forms find their menus through one table of object names.
 */
#include "UMain3DFrame.h"

#include "core/Decimal.h"
#include "core/UIniCfgDataModule.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"

#include <QAction>
#include <QCursor>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>
#include <QPlainTextEdit>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWidget>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <QtQuick3D/qquick3d.h>

#include <exception>

// Hands the operator's portrait to the scene's picture cube. The QML engine may ask from its
// loader thread, hence the lock.
class TMain3DPortraitProvider : public QQuickImageProvider {
public:
    TMain3DPortraitProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    // The requested id and size are ignored: there is one current picture, and the changing
    // address built in pushPortrait serves only to make the scene ask again.
    QImage requestImage(const QString &, QSize *size, const QSize &) override
    {
        QMutexLocker lock(&m_lock);
        if (size)
            *size = m_image.size();
        return m_image;
    }
    // pushPortrait calls this before it changes the scene's picture address, so the request that
    // follows finds the new picture here.
    void setImage(const QImage &image)
    {
        QMutexLocker lock(&m_lock);
        m_image = image;
    }

private:
    QMutex m_lock;
    QImage m_image;
};

namespace {
constexpr const char *SceneUrl = "qrc:/qml/Main3DScene.qml";
constexpr const char *ProviderName = "clinic3d";
constexpr int PictureCubeIntervalMs = 30000;
// This constant only fills the text of the notice; the SQL in TiShiXinXi has its own literal 30,
// so the two must be changed together.
constexpr int DaoQiTianShu = 30;  // batches expiring within this many days
// As with DaoQiTianShu, the query has its own literal 3 on both sides of today and must be kept in
// step with this value.
constexpr int SuiFangTianShu = 3; // follow-ups this many days either side of today

// One popup menu: its object name, the object that opens it, and the names of its actions in
// display order. The object name must equal both the name the scene's pickObject returns and the
// object name of the matching panel button.
struct TPopupDef {
    const char *menu;
    const char *object;
    QStringList actions;
};

// The single source for the menus: the constructor creates them from it, AttachActions fills them
// from it, and PopupMenuFor finds them by object. An entry added here still needs a clickable
// object in the scene and a button in buildPanel.
const QVector<TPopupDef> &popupDefs()
{
    static const QVector<TPopupDef> defs{
        {"PopupMenu_3D_DaoYiTai", "Text3D_DaoYiTai",
         {"Action_GuaHaoDengJi", "Action_MenZhenJiuZhen", "Action_MenZhenSuiFangYuYue", "Action_MenZhenSuiFangZhiXing"}},
        {"PopupMenu_3D_YaoFangShouFei", "Cube_GuaHaoShouFei",
         {"Action_HuaJiaShouFei", "Action_WuPinShouJiaTiaoZheng", "Action_WuPinRuKuDengJi", "Action_WuPinChuKu",
          "Action_YaoPinYangHuDengJi", "Action_KuCunPanDianDengJi"}},
        {"PopupMenu_3D_XinXiTiShi", "Text3D1",
         {"Action_WuPinRuKuHuiZongTongJi", "Action_WuPinChuKuHuiZongTongJi", "Action_DangQianKuCunChaXun",
          "Action_ShouFeiDanJuChaXun", "Action_YiZhuChaXunTongJi"}},
        {"PopupMenu_3D_JinRiZuoZhen", "Text3D_ZuoZhenYiSheng",
         {"Action_ChuLiDaiBan", "Action_GeRenDingZhi", "Action_YanFangHeChangYongYao", "Action_WoDeGongZuoBiJi"}},
    };
    return defs;
}

// Reads the first column of the first row, so the statement must select its count first; a result
// without rows counts as 0.
qint64 countOf(TMyDataModule &dm, const QString &sql, const fb::Params &params = {})
{
    const fb::DataSet ds = dm.Query(sql, params);
    return ds.isEmpty() ? 0 : TValue::fromVariant(ds.value(0, 0)).asInt64();
}

// A stand-in portrait for an operator without a picture: the first character of the name.
QImage placeholderPortrait(const QString &name)
{
    QImage img(256, 256, QImage::Format_ARGB32);
    img.fill(QColor("#5b8db8"));
    QPainter p(&img);
    QFont f = p.font();
    f.setPixelSize(150);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // A blank name leaves an empty string here, and the picture is then the plain coloured square.
    p.drawText(img.rect(), Qt::AlignCenter, name.trimmed().left(1));
    return img;
}
} // namespace

TFrame_Main3D::TFrame_Main3D(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frame_Main3D1"));
    // The menus must exist before buildPanel runs, because it looks them up in m_menus to attach
    // them to its buttons. They start empty and stay so until SetPopupActions fills them.
    for (const TPopupDef &d : popupDefs()) {
        auto *menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(d.menu));
        menu->setToolTipsVisible(true); // a disabled entry's tip says why it is disabled
        m_menus.insert(menu->objectName(), menu);
    }
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(PictureCubeIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TFrame_Main3D::Timer1Timer);
    m_ticketRecount = new QTimer(this);
    m_ticketRecount->setSingleShot(true);
    // An interval of 0 fires when control is back in the event loop, and each further start()
    // restarts the timer, so three tickets changed in one operation lead to one recount.
    m_ticketRecount->setInterval(0);
    connect(m_ticketRecount, &QTimer::timeout, this, &TFrame_Main3D::recountAfterTicketChange);

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    buildPanel();
    // Compiling the scene's shaders takes most of a second under software rendering: the
    // window is shown (with the plain panel) first, and the scene is built once it has drawn.
    m_build3DPending = true;
    // The first paint of the panel is the signal that the window has drawn; eventFilter then calls
    // build3DWhenShown.
    m_panel->installEventFilter(this);
    // the program's user is seen by their keys and clicks (the sign-in's among them)
    qApp->installEventFilter(this);
}

// Called at every paint of the panel, but acts once: the flag is cleared before the build is
// queued, so further paints arriving before the timer fires do not queue a second scene. The zero
// timer lets the current paint finish first.
void TFrame_Main3D::build3DWhenShown()
{
    if (!m_build3DPending)
        return;
    m_build3DPending = false;
    QTimer::singleShot(0, this, [this] {
        if (PlatformCan3D())
            build3D();
    });
}

TFrame_Main3D::~TFrame_Main3D() = default;

// Goes through the steps of real use: create a context, give it an offscreen surface of the same
// format, make it current. A failure at any step means the panel stays. The two platform names are
// tested first, so no context is tried there.
bool TFrame_Main3D::PlatformCan3D()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    // Qt Quick 3D in a QQuickWidget draws through OpenGL; try for a context first.
    QOpenGLContext ctx;
    if (!ctx.create())
        return false;
    QOffscreenSurface surface;
    surface.setFormat(ctx.format());
    surface.create();
    const bool ok = surface.isValid() && ctx.makeCurrent(&surface);
    // The context was made current only for the test and is released before the local surface and
    // context are destroyed.
    if (ok)
        ctx.doneCurrent();
    return ok;
}

// Puts the scene on top of the panel in the stacked layout. The widget joins the layout only after
// the scene has loaded, so on a load error the panel has never been covered.
void TFrame_Main3D::build3D()
{
    m_quick = new QQuickWidget(this);
    m_quick->setObjectName(QStringLiteral("Viewport3D1"));
    m_quick->setFormat(QQuick3D::idealSurfaceFormat());
    m_quick->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_quick->setMouseTracking(true);
    m_portraitProvider = new TMain3DPortraitProvider;
    // The provider has to be registered before setSource, so that its address can be resolved from
    // the moment the scene loads. The engine takes ownership, which is why nothing here deletes
    // it.
    m_quick->engine()->addImageProvider(QString::fromLatin1(ProviderName), m_portraitProvider);
    m_quick->setSource(QUrl(QString::fromLatin1(SceneUrl)));
    if (m_quick->status() != QQuickWidget::Ready || !m_quick->rootObject()) {
        QStringList errors;
        for (const QQmlError &e : m_quick->errors())
            errors << e.toString();
        fallBackToPanel(errors.join(QLatin1Char('\n')));
        return;
    }
    // Errors that come up later, while drawing, are reported here. Several may be queued before
    // the first is handled; fallBackToPanel returns at once when the widget is already gone.
    connect(m_quick, &QQuickWidget::sceneGraphError, this,
            [this](QQuickWindow::SceneGraphError, const QString &message) {
                // leave the signal handler before the widget goes away
                QTimer::singleShot(0, this, [this, message] { fallBackToPanel(message); });
            });
    m_quick->installEventFilter(this);
    m_stack->addWidget(m_quick);
    m_stack->setCurrentWidget(m_quick);
    // AttachToData may have run before the scene existed, when its values could reach only the
    // panel, so all of them are sent again now.
    pushTexts();
    pushView();
    pushPortrait();
}

// Serves both a failed load, when the widget is not yet in the layout, and a later drawing error.
// Once m_quick is null, sceneRoot returns null and the push methods update the panel alone, which
// they have kept current all along.
void TFrame_Main3D::fallBackToPanel(const QString &why)
{
    if (!m_quick)
        return;
    qWarning("3D navigation unavailable, showing the plain panel: %s", qPrintable(why));
    m_quick->removeEventFilter(this);
    m_stack->removeWidget(m_quick);
    m_quick->hide();
    m_quick->deleteLater();
    m_quick = nullptr;
    // The provider goes away with the engine of the widget being deleted, so the pointer is
    // dropped together with m_quick.
    m_portraitProvider = nullptr;
    m_stack->setCurrentWidget(m_panel);
}

// Builds the fallback form with the same object names as the scene, so that PopupMenuFor works for
// both. The menus are the shared ones from m_menus, and filling them later through SetPopupActions
// shows up here without further work.
void TFrame_Main3D::buildPanel()
{
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel_Main3D"));
    auto *grid = new QGridLayout(m_panel);

    m_panelJiGou = new QLabel(m_panel);
    m_panelJiGou->setObjectName(QStringLiteral("Text3D_JiGouMingCheng"));
    m_panelJiGou->setAlignment(Qt::AlignCenter);
    QFont big = m_panelJiGou->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    m_panelJiGou->setFont(big);
    grid->addWidget(m_panelJiGou, 0, 0, 1, 4);

    auto *zuoZhen = new QLabel(QStringLiteral("今日坐诊"), m_panel);
    grid->addWidget(zuoZhen, 1, 0);
    m_panelZuoZhen = new QToolButton(m_panel);
    m_panelZuoZhen->setObjectName(QStringLiteral("Text3D_ZuoZhenYiSheng"));
    grid->addWidget(m_panelZuoZhen, 1, 1);
    m_panelDianHua = new QLabel(m_panel);
    m_panelDianHua->setObjectName(QStringLiteral("Text3D_LianXiDianHua"));
    grid->addWidget(m_panelDianHua, 2, 0, 1, 2);
    m_panelGuaXiang = new QLabel(m_panel);
    m_panelGuaXiang->setObjectName(QStringLiteral("Cube_GuaXiang"));
    m_panelGuaXiang->setFixedSize(96, 96);
    // The portrait is stretched to the fixed 96 by 96 square, whatever its own size; the 256 by
    // 256 placeholder is scaled down the same way.
    m_panelGuaXiang->setScaledContents(true);
    grid->addWidget(m_panelGuaXiang, 1, 2, 2, 1);

    Memo_TiShi = new QPlainTextEdit(m_panel);
    Memo_TiShi->setObjectName(QStringLiteral("Memo_TiShi"));
    Memo_TiShi->setReadOnly(true);
    Memo_TiShi->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Mouse events of a text edit go to its viewport, so the filter for the double click must sit
    // there and not on the edit itself.
    Memo_TiShi->viewport()->installEventFilter(this);
    grid->addWidget(Memo_TiShi, 3, 0, 1, 4);

    // the other three clickable objects of the scene, as buttons
    auto *buttons = new QHBoxLayout;
    const struct {
        const char *object;
        const char *caption;
    } objects[] = {{"Text3D_DaoYiTai", "导医台"}, {"Cube_GuaHaoShouFei", "药房收费"}, {"Text3D1", "治疗室"}};
    for (const auto &o : objects) {
        auto *b = new QToolButton(m_panel);
        b->setObjectName(QString::fromLatin1(o.object));
        b->setText(QString::fromUtf8(o.caption));
        // The menu is looked up by the button's object name, which therefore has to be set first.
        // For example, Cube_GuaHaoShouFei gives PopupMenu_3D_YaoFangShouFei.
        b->setMenu(m_menus.value(PopupMenuFor(b->objectName())));
        b->setPopupMode(QToolButton::InstantPopup);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    grid->addLayout(buttons, 4, 0, 1, 4);
    m_panelZuoZhen->setMenu(m_menus.value(PopupMenuFor(m_panelZuoZhen->objectName())));
    m_panelZuoZhen->setPopupMode(QToolButton::InstantPopup);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(3, 1);

    m_stack->addWidget(m_panel);
    m_stack->setCurrentWidget(m_panel);
}

// ---- popups ----

const QStringList &TFrame_Main3D::PopupMenuNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const TPopupDef &d : popupDefs())
            n << QString::fromLatin1(d.menu);
        return n;
    }();
    return names;
}

QStringList TFrame_Main3D::PopupActionNames(const QString &menuName)
{
    for (const TPopupDef &d : popupDefs())
        if (menuName == QLatin1String(d.menu))
            return d.actions;
    return {};
}

QString TFrame_Main3D::PopupMenuFor(const QString &objectName)
{
    for (const TPopupDef &d : popupDefs())
        if (objectName == QLatin1String(d.object))
            return QString::fromLatin1(d.menu);
    return {};
}

// Replaces the content of one menu; an unknown menu name is ignored. Clearing also removes the
// separators of an earlier call, while actions owned by the main window survive it.
void TFrame_Main3D::SetPopupActions(const QString &menuName, const QList<QAction *> &actions)
{
    QMenu *menu = m_menus.value(menuName);
    if (!menu)
        return;
    menu->clear();
    bool first = true;
    for (QAction *a : actions) {
        if (!a)
            continue;
        // The separator goes before each item but the first, and null entries are skipped before
        // this test. The list A, null, B thus becomes A, separator, B, with no separator at the
        // edges or doubled.
        if (!first)
            menu->addSeparator();
        menu->addAction(a);
        first = false;
    }
}

void TFrame_Main3D::AttachActions(const std::function<QAction *(const QString &)> &resolve)
{
    for (const TPopupDef &d : popupDefs()) {
        QList<QAction *> actions;
        for (const QString &name : d.actions)
            actions << resolve(name);
        SetPopupActions(QString::fromLatin1(d.menu), actions);
    }
}

// An object without a menu gives an empty name, for which m_menus holds nothing, so nothing opens;
// a menu not yet filled is not shown either.
void TFrame_Main3D::openPopupAt(const QString &objectName, const QPoint &globalPos)
{
    if (QMenu *menu = m_menus.value(PopupMenuFor(objectName)); menu && !menu->isEmpty())
        menu->popup(globalPos);
}

// ---- data ----

QString TFrame_Main3D::LianXiDianHuaFor(const TmyUserSecurityData &usd)
{
    // A number made of blanks counts as missing, so the institution's number is shown instead.
    const QString own = usd.UserTelNo.trimmed();
    return own.isEmpty() ? usd.XiTongGuiZeCanShuRec.GLO_JIGOUDIANHUA : own;
}

// Runs the queries one after another and builds the text locally. If one throws, no partial text
// gets out, which lets callers keep the previous notice.
QString TFrame_Main3D::TiShiXinXi(TMyDataModule &dm)
{
    QStringList lines;
    // a bound on the date itself, so IX_G_KC_R2_YOUXIAORIQI finds the batches however many years
    // of them are kept (whole days, as the day difference counted them)
    const qint64 daoQi = countOf(dm, QStringLiteral("SELECT COUNT(*) FROM G_KC_R2 B WHERE B.SHENGYUSHULIANG > 0 "
                                                    "AND B.YOUXIAORIQI <= DATEADD(30 DAY TO CURRENT_DATE)"));
    lines << QStringLiteral("有 %1 个进货批次将在 %2日内到期(过期)").arg(daoQi).arg(DaoQiTianShu);

    // Reaching the limit already counts: with YPSLBJ at 10, a KCSL of 10 is included and 11 is
    // not. Rows with YPSLBJ at 0 are left out, even when KCSL is 0 too.
    const qint64 diLiang = countOf(dm,
                                   QStringLiteral("SELECT COUNT(*) FROM G_3MMX WHERE (NOT ISLOCKED) AND YPSLBJ > 0 "
                                                  "AND YPSLBJ >= KCSL AND LB_3MDLB IN (:SQLDLB_XIYAO, :SQLDLB_CAOYAO, "
                                                  ":SQLDLB_CHENGYAO, :SQLDLB_WEICAI)"),
                                   {{"SQLDLB_XIYAO", QStringLiteral("西药")},
                                    {"SQLDLB_CAOYAO", QStringLiteral("草药")},
                                    {"SQLDLB_CHENGYAO", QStringLiteral("成药")},
                                    {"SQLDLB_WEICAI", QStringLiteral("卫材")}});
    lines << QStringLiteral("有 %1 个品种库存量不足").arg(diLiang);

    const qint64 teJia = countOf(dm, QStringLiteral("SELECT COUNT(*) FROM G_3MMX_A4B1 "
                                                    "WHERE FUN_NOW() >= KAISHISHIJIAN AND FUN_NOW() <= JIEZHISHIJIAN"));
    lines << QStringLiteral("有 %1 个品种正在执行特价").arg(teJia);

    // the condition is the expression of IX_G_AE23_A1_QIANFEI, so only the owing bills are read
    const fb::DataSet qf = dm.Query(QStringLiteral(
        "SELECT COUNT(*) AS SHULIANG, COALESCE(SUM(A.XJ_A2K2 - (A.XJ_A2K3 + A.XJ_A2K4)), 0) AS QianFeiJinE "
        "FROM G_AE23_A1 A WHERE A.XJ_A2K2 - A.XJ_A2K3 - A.XJ_A2K4 > 0"));
    const qint64 qianFeiShu = qf.isEmpty() ? 0 : TValue::fromVariant(qf.value(0, 0)).asInt64();
    const Decimal qianFei = qf.isEmpty() ? Decimal() : TValue::fromVariant(qf.value(0, 1)).asDecimal();
    // The amount is padded on the left to 8 characters, so a text like 12.50 gets three leading
    // spaces.
    lines << QStringLiteral("有 %1 张收费单累计欠费 %2元").arg(qianFeiShu).arg(qianFei.toString(2), 8);

    const qint64 daiZhen = countOf(dm, QStringLiteral("SELECT COUNT(*) FROM G_GUAHAO_A1 "
                                                      "WHERE YUYUESHIJIAN = CAST(FUN_NOW() AS DATE)"));
    lines << QStringLiteral("今日有 %1 张挂号单待诊").arg(daiZhen);

    // Both ends are included, which makes seven days: on 10 May it counts 7 May to 13 May.
    const qint64 suiFang =
        countOf(dm, QStringLiteral("SELECT COUNT(*) FROM G_SF_A1 "
                                   "WHERE YUYUERIQI >= CAST(DATEADD(-3 DAY TO FUN_NOW()) AS DATE) "
                                   "AND YUYUERIQI <= CAST(DATEADD(3 DAY TO FUN_NOW()) AS DATE)"));
    lines << QStringLiteral("近 %1 日有 %2 个随访预约需要办理").arg(SuiFangTianShu).arg(suiFang);
    return lines.join(QStringLiteral("\r\n"));
}

// Can run again for another operator. The members are filled first and then pushed, so the view
// must be loaded before pushView and the portrait chosen before pushPortrait. The first recount
// comes last among the reads, when the texts are already on display.
void TFrame_Main3D::AttachToData(TmyUserSecurityData &usd)
{
    m_pUSD = &usd;
    m_multisample = IniCfgDataModule && IniCfgDataModule->renderSettings().multisample3D;

    TMyDataModule *dm = MyDataModule();
    if (!dm)
        throw std::runtime_error("3D navigation needs the clinic database");
    m_jiGouMingCheng = dm->DBExecProc_LookupSingleton(
                             QStringLiteral("SELECT FIRST 1 JIGOUMINGCHENG FROM G_AC01 ORDER BY LIUSHUISN"),
                             QStringLiteral("VARCHAR"))
                           .asString()
                           .trimmed();
    m_zuoZhenYiSheng = usd.UserName;
    m_lianXiDianHua = LianXiDianHuaFor(usd);

    if (IniCfgDataModule)
        m_view.Load(*IniCfgDataModule);
    else
        m_view.Reset();

    m_portrait = usd.UserPicture.isNull() ? placeholderPortrait(usd.UserName) : usd.UserPicture.copy();
    pushTexts();
    pushView();
    pushPortrait();

    // The counts read every owing bill kept: at sign-in they are taken once the frame has
    // drawn, so the main window shows at once however many years the database holds.
    if (isVisible() && window()->windowHandle() && window()->windowHandle()->isExposed())
        ShuaXinTiShiXinXi();
    else
        m_boardDue = true;
    // the waiting tickets are counted again whenever a ticket is booked, accepted or cancelled here
    connect(dm, &TMyDataModule::GuaHaoDanChanged, m_ticketRecount, qOverload<>(&QTimer::start),
            Qt::UniqueConnection);
    // and the bills in arrears whenever a charge bill is saved or revoked here
    connect(dm, &TMyDataModule::ShouFeiDanChanged, m_ticketRecount, qOverload<>(&QTimer::start),
            Qt::UniqueConnection);

    // The restart gives the newly attached operator a full interval before the first turn.
    Timer1->stop();
    Timer1->start();
}

void TFrame_Main3D::SaveDataToConFig()
{
    if (IniCfgDataModule)
        m_view.Save(*IniCfgDataModule);
}

// m_tiShi is assigned only after all queries have succeeded, so an exception leaves the last
// counts in place both here and on display.
void TFrame_Main3D::ShuaXinTiShiXinXi()
{
    TMyDataModule *dm = MyDataModule();
    if (!dm)
        throw std::runtime_error("3D navigation needs the clinic database");
    m_tiShi = TiShiXinXi(*dm);
    pushTexts();
}

void TFrame_Main3D::fillBoardWhenShown()
{
    if (!m_boardDue)
        return;
    // Cleared before the work is queued, as in build3DWhenShown, so repeated paints lead to one
    // count.
    m_boardDue = false;
    // The count runs from the event loop, where no caller is left to receive an exception; it has
    // to be caught and shown inside the lambda.
    QTimer::singleShot(0, this, [this] {
        try {
            ShuaXinTiShiXinXi();
        } catch (const std::exception &e) {
            TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        }
    });
}

void TFrame_Main3D::refreshOnDoubleClick()
{
    try {
        ShuaXinTiShiXinXi();
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

void TFrame_Main3D::recountAfterTicketChange()
{
    // nobody asked for this recount: a failure keeps the last counts and says nothing
    try {
        ShuaXinTiShiXinXi();
    } catch (const std::exception &e) {
        qWarning("notice counts not refreshed: %s", e.what());
    }
}

// A negative time stands for no input so far and keeps the cube still. With the limit of 300000
// ms, input 299999 ms ago still lets it turn and 300000 ms ago does not.
bool TFrame_Main3D::CubeMayTurn(bool shown, qint64 msSinceInput)
{
    return shown && msSinceInput >= 0 && msSinceInput < CubeAudienceMs;
}

void TFrame_Main3D::Timer1Timer()
{
    const bool shown = isVisible() && !window()->isMinimized();
    if (!CubeMayTurn(shown, m_sinceInput.isValid() ? m_sinceInput.elapsed() : -1))
        return;
    // the turn is decoration: a failure to start it is of no consequence
    if (QQuickItem *root = sceneRoot())
        QMetaObject::invokeMethod(root, "turnPictureCube");
}

// ---- scene ----

QQuickItem *TFrame_Main3D::sceneRoot() const
{
    // Null while the plain panel is in use; the methods that talk to the scene test this instead
    // of keeping a flag of their own.
    return m_quick ? m_quick->rootObject() : nullptr;
}

// The panel is updated even while the scene covers it, so fallBackToPanel can switch over without
// loading anything.
void TFrame_Main3D::pushTexts()
{
    m_panelJiGou->setText(m_jiGouMingCheng);
    m_panelZuoZhen->setText(m_zuoZhenYiSheng);
    m_panelDianHua->setText(m_lianXiDianHua);
    Memo_TiShi->setPlainText(m_tiShi);
    if (QQuickItem *root = sceneRoot()) {
        root->setProperty("jiGouMingCheng", m_jiGouMingCheng);
        root->setProperty("zuoZhenYiSheng", m_zuoZhenYiSheng);
        root->setProperty("lianXiDianHua", m_lianXiDianHua);
        root->setProperty("tiShiText", m_tiShi);
        root->setProperty("multisample", m_multisample);
    }
}

void TFrame_Main3D::pushView()
{
    if (QQuickItem *root = sceneRoot()) {
        const TMain3DView &v = m_view.View();
        root->setProperty("viewRotX", v.RotationX);
        root->setProperty("viewRotY", v.RotationY);
        root->setProperty("viewPosX", v.PositionX);
        root->setProperty("viewPosY", v.PositionY);
        root->setProperty("viewScale", v.Scale);
    }
}

void TFrame_Main3D::pushPortrait()
{
    m_panelGuaXiang->setPixmap(QPixmap::fromImage(m_portrait));
    if (QQuickItem *root = sceneRoot(); root && m_portraitProvider) {
        m_portraitProvider->setImage(m_portrait);
        // a new address each time, so the scene does not keep the previous operator's picture
        root->setProperty("portraitSource",
                          QStringLiteral("image://%1/portrait/%2").arg(QLatin1String(ProviderName)).arg(++m_portraitSerial));
    }
}

QString TFrame_Main3D::PickObject(const QPoint &pos) const
{
    QQuickItem *root = sceneRoot();
    if (!root)
        return {};
    // The scene's function takes and returns QVariant. If the call fails, the variant stays
    // invalid and becomes an empty name, the same answer as for a point with no object.
    QVariant name;
    QMetaObject::invokeMethod(root, "pickObject", Q_RETURN_ARG(QVariant, name), Q_ARG(QVariant, pos.x()),
                              Q_ARG(QVariant, pos.y()));
    return name.toString();
}

QPoint TFrame_Main3D::ObjectPosition(const QString &objectName) const
{
    QQuickItem *root = sceneRoot();
    if (!root)
        return {-1, -1};
    QVariant p;
    QMetaObject::invokeMethod(root, "screenPointOf", Q_RETURN_ARG(QVariant, p), Q_ARG(QVariant, objectName));
    return p.toPointF().toPoint();
}

// Installed on the application as well as on single widgets. The application's filter runs first,
// and an event it consumes does not reach the widget's own; one it lets through may pass here
// twice, so code on that path must tolerate repetition.
bool TFrame_Main3D::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        // Runs for events of any object in the program and consumes nothing; Timer1Timer reads the
        // elapsed time to decide whether the cube turns.
        m_sinceInput.start();
        break;
    default:
        break;
    }
    // The paint is only noted and then goes on to the panel as usual; the two calls merely queue
    // work.
    if (watched == m_panel && event->type() == QEvent::Paint) {
        build3DWhenShown();
        fillBoardWhenShown();
    }
    if (Memo_TiShi && watched == Memo_TiShi->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        refreshOnDoubleClick();
        // Consuming the double click keeps the text edit from selecting the word under the
        // pointer.
        return true;
    }
    if (!m_quick || watched != m_quick)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
        // the scene answers clicks through PickObject and needs no hover: a pointer resting
        // over the view would otherwise have the scene draw itself again and again
        return true;
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // The view logic decides from buttons and modifiers whether the movement counts, and the
        // scene is touched only when it reports a change.
        if (m_view.MouseMove(me->position(), me->buttons(), me->modifiers()))
            pushView();
        return true;
    }
    case QEvent::Wheel: {
        auto *we = static_cast<QWheelEvent *>(event);
        if (m_view.Wheel(we->angleDelta().y()))
            pushView();
        we->accept();
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        // with Ctrl held a press starts turning or moving the view, not a menu
        if (!me->modifiers().testFlag(Qt::ControlModifier)) {
            // A press on the notice wall gives Memo_TiShi, which has no menu, so nothing opens and
            // the double click that follows can trigger the recount.
            const QString name = PickObject(me->position().toPoint());
            if (!name.isEmpty())
                openPopupAt(name, me->globalPosition().toPoint());
        }
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (PickObject(me->position().toPoint()) == QLatin1String("Memo_TiShi"))
            refreshOnDoubleClick();
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}
