/*
 * Fills two grids, one of patients and one of family members, from what is typed in a search box.
 * In the patient window a button press or a header click ends in kaiShi, which asks Sql for the
 * statement, prepares it and hands the open statement to the model, so that rows can be fetched
 * later. The family window instead loads its complete result in one step. Both share the grid, the
 * search row and the model built here. The columns are arranged after the data is set, because
 * their positions are looked up in the new result.
 */
#include "UBingRenJiChuXinXiChaXunFrm.h"

#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"
#include "widgets/UCheckColumnModel.h"
#include "data/UMainDataModule.h"
#include "data/fb/FbConnection.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// A name holds at most 100 characters: a longer text is in none.
constexpr int kMaxName = 100;
// Name terms of the search-term table are suffixes cut to this width, from the second character.
constexpr int kTermWidth = 16;
constexpr int kNameTerms = 2; // the term table's number for AAC003

// The names carry the alias A, so a statement using this list must select G_JCXXB under that
// alias. The sort in Sql depends on the same alias.
const QString kPatientColumns = QStringLiteral(
    "A.AAC001, A.AAC002, A.AAC003, A.XB, A.CSRQ, A.LXDZ_TXDZ, A.JSM, A.BM1, A.BM2, A.CREATEDATE, A.LXDH, "
    "A.CARD_SBK, A.CARD_HYK, A.CARD_QT, A.PROFESSIONAL, A.WORKPLACE, A.CONTACTPERSON, A.CONTACTPERSONRELATION, "
    "A.CONTACTPERSONTEL, A.ALLERGYDRUG, A.PASTILLNESS, A.ZUIJINJIUZHENSHIJIAN, A.MINZU, A.SHENGAO, A.TIZHONG, "
    "A.ABOXUEXING, A.RHXUEXING, A.JIANKANGWENTI");

// Both pointers are returned through the reference parameters, and the parent widget owns the
// objects. The view's own sorting is not switched on: the patient window connects header clicks
// itself, and the family window keeps the order of its statement.
void buildGrid(QWidget *parent, QTableView *&view, TBingRenLieBiaoModel *&model)
{
    model = new TBingRenLieBiaoModel(parent);
    view = new QTableView(parent);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setDefaultSectionSize(24);
    TGridColumns::KeepFitted(view);
}

// Hides every column of the current result and then reveals the listed ones, so a field that is
// selected but not listed stays hidden, as JSM does in the family list. Call it after the model
// has its new data, because the field numbers come from there.
void showColumns(QTableView *view, TBingRenLieBiaoModel *model, const TLieDingYi &lie)
{
    const fb::DataSet &ds = model->dataSet();
    for (int c = 0; c < ds.fieldCount(); ++c)
        view->setColumnHidden(c, true);
    for (int i = 0; i < lie.size(); ++i) {
        // A listed field that the result lacks is skipped.
        const int c = ds.fieldIndex(lie[i].first);
        if (c < 0)
            continue;
        model->setHeader(lie[i].first, lie[i].second);
        view->setColumnHidden(c, false);
        // fieldIndex gives a logical column but moveSection wants visual positions, and each move
        // shifts others, so the position is looked up anew each time. In a fresh family grid,
        // AAC003 is column 4 and entry 3: it moves from 4 to 3 and pushes AAC002 to 4. XB then
        // moves from 5 to 4, and AAC002 goes on to 5.
        view->horizontalHeader()->moveSection(view->horizontalHeader()->visualIndex(c), i);
    }
    model->setDateTimeFormat(QStringLiteral("ZUIJINJIUZHENSHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    model->setDateTimeFormat(QStringLiteral("CREATEDATE"), QStringLiteral("yyyy-MM-dd HH:mm"));
    TGridColumns::Fit(view);
}

// The search row of both windows: the box, "查询", "导出Excel表".
QHBoxLayout *searchRow(QWidget *w, const TmyUserSecurityData *usd, QTableView *grid, const QString &prompt,
                       QLineEdit *&edit, QPushButton *&query, QPushButton *&exportButton)
{
    auto *row = new QHBoxLayout;
    edit = new QLineEdit(w);
    edit->setObjectName(QStringLiteral("Edit_ChaXun"));
    edit->setPlaceholderText(prompt);
    edit->setClearButtonEnabled(true);
    edit->setMinimumWidth(300);
    query = new QPushButton(QStringLiteral("查询"), w);
    // The export button is given the grid, so buildGrid has to run before this row is made.
    exportButton = CreateDaoChuExcelButton(w, usd, grid);
    row->addWidget(edit);
    row->addWidget(query);
    row->addStretch();
    row->addWidget(exportButton);
    // Enter in the box clicks the button, so both ways of searching run the same slot.
    QObject::connect(edit, &QLineEdit::returnPressed, query, &QPushButton::click);
    return row;
}
} // namespace

// Only the displayed text of CSRQ is replaced, and a null birth date shows as empty. Other roles
// and columns go to the base class, and the data set keeps the date itself.
QVariant TBingRenLieBiaoModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole && index.isValid() &&
        dataSet().field(index.column()).name.compare(QLatin1String("CSRQ"), Qt::CaseInsensitive) == 0) {
        const QVariant birth = dataSet().value(index.row(), index.column());
        return birth.isNull() ? QString() : TzqkFunPack_Text::zqkConvertBirthdayToAge(birth.toDateTime().date());
    }
    return TCheckColumnModel::data(index, role);
}

// Without a paiXu callback a sort request does nothing. The patient window sets one; the family
// window does not.
void TBingRenLieBiaoModel::sort(int column, Qt::SortOrder order)
{
    if (paiXu)
        paiXu(column, order);
}

// ------------------------------------------------------------------------------- patients

const TLieDingYi &TBingRenJiChuXinXiChaXunLei::Lie()
{
    // Besides order and headers, this list decides which fields may be sorted by, so each entry
    // must also be a column of G_JCXXB. CSRQ is headed as an age but sorts as a birth date:
    // ascending order puts the oldest patients first.
    static const TLieDingYi lie = {
        {"AAC001", "个人编号"}, {"AAC002", "身份证号"}, {"AAC003", "姓名"}, {"XB", "性别"}, {"CSRQ", "年龄"},
        {"MINZU", "民族"}, {"LXDH", "联系电话"}, {"LXDZ_TXDZ", "通讯地址"}, {"JIANKANGWENTI", "健康问题"},
        {"JSM", "检索码"}, {"CARD_SBK", "社保卡"}, {"CARD_HYK", "会员卡"}, {"CARD_QT", "其他卡"}, {"BM1", "自定码1"},
        {"BM2", "自定码2"}, {"PROFESSIONAL", "职业"}, {"WORKPLACE", "工作单位"}, {"PASTILLNESS", "既往病史"},
        {"ALLERGYDRUG", "过敏药物"}, {"SHENGAO", "身高"}, {"TIZHONG", "体重"}, {"ABOXUEXING", "ABO血型"},
        {"RHXUEXING", "RH血型"}, {"CONTACTPERSON", "联系人"}, {"CONTACTPERSONRELATION", "联系人关系"},
        {"CONTACTPERSONTEL", "联系人电话"}, {"ZUIJINJIUZHENSHIJIAN", "最近就诊"}, {"CREATEDATE", "建档时间"}};
    return lie;
}

// Builds one of three statements: all unlocked patients for an empty text, no rows for a text over
// the name limit, and otherwise the search by name. Only the last one fills `params`.
QString TBingRenJiChuXinXiChaXunLei::Sql(const QString &typed, const QString &paiXuZiDuan, bool jiangXu,
                                        fb::Params &params)
{
    const QString text = TzqkFunPack_Text::CleanSearchText(typed);
    QString sql;
    if (text.isEmpty()) {
        sql = QStringLiteral("SELECT ") + kPatientColumns + QStringLiteral(" FROM G_JCXXB A WHERE (NOT A.ISLOCKED)");
    } else if (text.size() > kMaxName) {
        // WHERE FALSE still returns the full set of columns, so the grid can be laid out as usual.
        // It also keeps a longer text away from the casts to VARCHAR(100), which would raise an
        // error.
        sql = QStringLiteral("SELECT ") + kPatientColumns + QStringLiteral(" FROM G_JCXXB A WHERE FALSE");
    } else {
        // The names containing the text: those starting with it (name index) and the candidates
        // of the search-term table (suffixes of the name from its second character), checked
        // against the whole text. The same rows as a LIKE '%text%' over every name, without
        // reading every patient.
        sql = QStringLiteral("SELECT ") + kPatientColumns +
              QStringLiteral(" FROM (SELECT P.AAC001 FROM G_JCXXB P WHERE P.AAC003 STARTING WITH CAST(:T AS "
                             "VARCHAR(100)) UNION SELECT S.AAC001 FROM G_JCXXB_JSC S WHERE S.ZD = %1 AND S.JSC "
                             "STARTING WITH CAST(:K AS VARCHAR(16))) K JOIN G_JCXXB A ON A.AAC001 = K.AAC001 "
                             "WHERE (NOT A.ISLOCKED) AND POSITION(CAST(:T AS VARCHAR(100)) IN A.AAC003) > 0")
                  .arg(kNameTerms);
        // T serves two places: the start-of-name branch and the final POSITION check. The UNION
        // removes duplicates: for the name "ABAB" and the text "AB", both the name and its suffix
        // "AB" match, yet the patient is listed once.
        params.insert(QStringLiteral("T"), text);
        // The key is cut to the width of the stored terms, since a longer one could match none of
        // them. A text of 20 characters finds candidates by its first 16, and POSITION then checks
        // all 20.
        params.insert(QStringLiteral("K"), text.left(kTermWidth));
    }
    // only a field of the list's own may name the order
    for (const auto &c : Lie()) {
        // A column name cannot be a bound parameter, so the name from the list goes into the
        // statement, not the caller's string. "xb" descending gives " ORDER BY A.XB DESC,
        // A.AAC001"; AAC001 settles ties. An empty or unknown field adds no order.
        if (c.first.compare(paiXuZiDuan, Qt::CaseInsensitive) == 0) {
            sql += QStringLiteral(" ORDER BY A.%1%2, A.AAC001").arg(c.first, jiangXu ? QStringLiteral(" DESC") : QString());
            break;
        }
    }
    return sql;
}

TBingRenJiChuXinXiChaXunFrm::TBingRenJiChuXinXiChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TChaXunChuangKou(Owner, usd, QStringLiteral("病人基础信息查询"))
{
    buildGrid(this, StringGrid_PatientList, Model);
    StringGrid_PatientList->setObjectName(QStringLiteral("StringGrid_PatientList"));
    ZhuBuJu()->addLayout(searchRow(this, &m_pUSD, StringGrid_PatientList, QStringLiteral("输入姓名查询"), Edit_ChaXun,
                                   Button_ChaXun, CornerButton2));
    ZhuBuJu()->addWidget(StringGrid_PatientList, 1);
    StringGrid_PatientList->horizontalHeader()->setSectionsClickable(true);
    connect(StringGrid_PatientList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TBingRenJiChuXinXiChaXunFrm::StringGrid_PatientListHeaderClick);
    // Reached through the model's sort(). The field is remembered by name, not by column number,
    // so that the next button search can reuse it.
    Model->paiXu = [this](int column, Qt::SortOrder order) {
        m_paiXuZiDuan = Model->dataSet().field(column).name;
        m_jiangXu = order == Qt::DescendingOrder;
        kaiShi(m_paiXuZiDuan, m_jiangXu);
    };
    // Rows are fetched after kaiShi has returned, so its catch block cannot see those errors; they
    // arrive through this signal.
    connect(Model, &fb::DataSetModel::fetchFailed, this, [](const QString &m) { TzqkFunPack::MessageBox_Error(m); });
    connect(Button_ChaXun, &QPushButton::clicked, this, &TBingRenJiChuXinXiChaXunFrm::Button_ChaXunClick);
    Edit_ChaXun->setFocus();
    WanCheng();
}

const fb::DataSet &TBingRenJiChuXinXiChaXunFrm::ShuJu() const
{
    return Model->dataSet();
}

void TBingRenJiChuXinXiChaXunFrm::Button_ChaXunClick()
{
    // Holds the text as typed, since Sql does the cleaning. A later header sort repeats this text
    // even if the box has been edited meanwhile.
    m_cleanedText = Edit_ChaXun->text();
    // the list keeps the order of the latest header click, as a reopened sorted list does
    kaiShi(m_paiXuZiDuan, m_jiangXu);
}

void TBingRenJiChuXinXiChaXunFrm::StringGrid_PatientListHeaderClick(int column)
{
    // Before the first query there are no columns, hence no field to sort by.
    if (Model->columnCount() == 0)
        return;
    StringGrid_PatientList->horizontalHeader()->setSortIndicatorShown(true);
    TzqkFunPack::OrderByFieldOnGridTitleClick(StringGrid_PatientList, column);
}

// Runs the stored text in the given order. If preparing the statement fails, the error is shown
// and the model keeps its previous rows.
void TBingRenJiChuXinXiChaXunFrm::kaiShi(const QString &paiXuZiDuan, bool jiangXu)
{
    fb::Params p;
    const QString sql = TBingRenJiChuXinXiChaXunLei::Sql(m_cleanedText, paiXuZiDuan, jiangXu, p);
    try {
        std::unique_ptr<fb::Statement> s = MyDataModule()->FDConnection_MainFireBird().prepare(sql);
        s->setParams(p);
        // The model takes over the statement because it goes on fetching from it while the user
        // scrolls.
        Model->setCursor(std::move(s));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    showColumns(StringGrid_PatientList, Model, TBingRenJiChuXinXiChaXunLei::Lie());
}

// ------------------------------------------------------------------------------- families

const TLieDingYi &TJiaTingDangAnChaXunLei::Lie()
{
    static const TLieDingYi lie = {{"JIATINGSN", "家庭ID"}, {"JIATINGBIANHAO", "家庭档案号"}, {"BINGRENSN", "人员ID"},
                                   {"AAC003", "姓名"},      {"XB", "性别"},                  {"CSRQ", "年龄"},
                                   {"AAC002", "身份证号"},  {"LXDH", "联系电话"},            {"LXDZ_TXDZ", "通讯地址"},
                                   {"BM1", "自定码1"},      {"BM2", "自定码2"}};
    return lie;
}

QString TJiaTingDangAnChaXunLei::Sql(const QString &typed, fb::Params &params)
{
    QString sql = QStringLiteral(
        "SELECT B.JIATINGSN, B.JIATINGBIANHAO, A.BINGRENSN, C.AAC002, C.AAC003, C.XB, C.CSRQ, C.LXDZ_TXDZ, C.JSM, "
        "C.BM1, C.BM2, C.LXDH FROM G_JT_A2 A INNER JOIN G_JT_A1 B ON A.JIATINGSN = B.JIATINGSN "
        "LEFT JOIN G_JCXXB C ON A.BINGRENSN = C.AAC001 WHERE (NOT C.ISLOCKED)");
    const QString text = TzqkFunPack_Text::CleanSearchText(typed);
    if (!text.isEmpty()) {
        // The parentheses keep the OR inside the lock condition; without them a matching family
        // number would also bring in locked patients. The wide cast lets a text longer than the
        // number column compare as unequal instead of failing when it is bound.
        sql += QStringLiteral(" AND (") + TzqkFunPack_Text::LikeCondition(QStringLiteral("C.AAC003"), QStringLiteral("MC")) +
               QStringLiteral(" OR B.JIATINGBIANHAO = CAST(:BH AS VARCHAR(8191)))");
        params.insert(QStringLiteral("MC"), TzqkFunPack_Text::LikeContainsPattern(text));
        params.insert(QStringLiteral("BH"), text);
    }
    // JIATINGSN as second key keeps the members of each family together even where two families
    // have the same number.
    return sql + QStringLiteral(" ORDER BY B.JIATINGBIANHAO, B.JIATINGSN");
}

// Returns the complete result; errors pass to the caller, which shows them.
fb::DataSet TJiaTingDangAnChaXunLei::ChaXun(TMyDataModule &dm, const QString &typed)
{
    fb::Params p;
    const QString sql = Sql(typed, p);
    return dm.Query(sql, p);
}

TJiaTingDangAnChaXunFrm::TJiaTingDangAnChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TChaXunChuangKou(Owner, usd, QStringLiteral("家庭档案查询"))
{
    buildGrid(this, StringGrid_PatientList, Model);
    ZhuBuJu()->addLayout(searchRow(this, &m_pUSD, StringGrid_PatientList, QStringLiteral("输入姓名、家庭档案号查询"),
                                   Edit_ChaXun, Button_ChaXun, CornerButton2));
    ZhuBuJu()->addWidget(StringGrid_PatientList, 1);
    connect(Button_ChaXun, &QPushButton::clicked, this, &TJiaTingDangAnChaXunFrm::Button_ChaXunClick);
    Edit_ChaXun->setFocus();
    WanCheng();
}

const fb::DataSet &TJiaTingDangAnChaXunFrm::ShuJu() const
{
    return Model->dataSet();
}

// The query finishes before the model is touched, so a failed search leaves the previous list in
// place.
void TJiaTingDangAnChaXunFrm::Button_ChaXunClick()
{
    try {
        Model->setDataSet(TJiaTingDangAnChaXunLei::ChaXun(*MyDataModule(), Edit_ChaXun->text()));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    showColumns(StringGrid_PatientList, Model, TJiaTingDangAnChaXunLei::Lie());
}
