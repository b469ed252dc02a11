/*
 * Asks the user for one value in a dialog: text, integer, decimal, date, time, date with time, a
 * list choice or yes/no. A panel is built for each form of input, only the one for m_type is
 * shown, and the initial value fills it; text and both number kinds share one line edit.
 * Confirming leads to Button_OKClick, which checks the input, stores it in the caller's parameter
 * block and ends the dialog. Keys in the line edit pass through eventFilter first, where a timer
 * holds back Enter and Escape just after opening.
 */
#include "UGloInputDlg.h"

#include "UzqkFunPack.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

const char *const kNumberHint = "使用键盘上、下键，或滚动鼠标滚轮，快捷增减数值大小";

// Number text as a Decimal; also takes the forms "12." and ".5" a person may leave behind.
std::optional<Decimal> parseNumber(QString text)
{
    // So 12. becomes 12.0, .5 becomes 0.5 and -.5 becomes -0.5. The order matters for a lone
    // point, which first becomes .0 and then 0.0.
    text = text.trimmed();
    if (text.endsWith(QLatin1Char('.')))
        text.append(QLatin1Char('0'));
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    else if (text.startsWith(QLatin1String("-.")))
        text.insert(1, QLatin1Char('0'));
    return Decimal::parse(text);
}

// Makes the frame of one input panel and hands its label back through the reference. The label
// takes the spare width; the caller adds its input controls to the same row, to the right of it.
QWidget *panelWith(QWidget *parent, QLabel *&label, const QString &labelText)
{
    auto *panel = new QWidget(parent);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(labelText, panel);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return panel;
}

} // namespace

// The pointer returnParam is kept and written to on confirmation, so what it points to must
// outlive the dialog. Null is allowed; the value is then not handed back.
TGloInputDlg::TGloInputDlg(QWidget *Owner, TUsualInputFrmType nType, const TValue &inivalue,
                           const TValue &inivalueextra, const QString &strPrompt, TzqkParam *returnParam)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_type(nType), m_returnparam(returnParam)
{
    // Started here as well, so that the guard has a starting point before showEvent sets it anew.
    m_StartTimeTick.start();
    setWindowTitle(QStringLiteral("数据输入"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(650, 210);
    // Must come before the lines below, which write through the member pointers set here.
    buildLayout();

    for (QLabel *label : {Label_String, Label_Date, Label_Time, Label_DateTime, Label_SingleList, Label_Boolean})
        label->setText(strPrompt);
    showInitialValue(inivalue, inivalueextra);

    if (m_type == eIT_Integer || m_type == eIT_Float)
        Edit_String->setToolTip(QString::fromUtf8(kNumberHint));
    if (QWidget *w = ValueControl())
        w->setFocus();
}

TGloInputDlg::~TGloInputDlg() = default;

void TGloInputDlg::buildLayout()
{
    auto *root = new QVBoxLayout(this);

    QWidget *pString = panelWith(this, Label_String, QStringLiteral("请输入"));
    Edit_String = new QLineEdit(pString);
    Edit_String->setObjectName(QStringLiteral("Edit_String"));
    pString->layout()->addWidget(Edit_String);

    QWidget *pDate = panelWith(this, Label_Date, QStringLiteral("请输入"));
    DateEdit_Date = new QDateEdit(pDate);
    DateEdit_Date->setObjectName(QStringLiteral("DateEdit_Date"));
    DateEdit_Date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit_Date->setCalendarPopup(true);
    pDate->layout()->addWidget(DateEdit_Date);

    QWidget *pTime = panelWith(this, Label_Time, QStringLiteral("请输入"));
    TimeEdit_Time = new QTimeEdit(pTime);
    TimeEdit_Time->setObjectName(QStringLiteral("TimeEdit_Time"));
    TimeEdit_Time->setDisplayFormat(QStringLiteral("HH:mm"));
    pTime->layout()->addWidget(TimeEdit_Time);

    QWidget *pDateTime = panelWith(this, Label_DateTime, QStringLiteral("请输入"));
    DateEdit_DateTime = new QDateEdit(pDateTime);
    DateEdit_DateTime->setObjectName(QStringLiteral("DateEdit_DateTime"));
    DateEdit_DateTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit_DateTime->setCalendarPopup(true);
    TimeEdit_DateTime = new QTimeEdit(pDateTime);
    TimeEdit_DateTime->setObjectName(QStringLiteral("TimeEdit_DateTime"));
    TimeEdit_DateTime->setDisplayFormat(QStringLiteral("HH:mm"));
    pDateTime->layout()->addWidget(DateEdit_DateTime);
    pDateTime->layout()->addWidget(TimeEdit_DateTime);

    QWidget *pList = panelWith(this, Label_SingleList, QStringLiteral("请输入"));
    ComboBox_SingleList = new QComboBox(pList);
    ComboBox_SingleList->setObjectName(QStringLiteral("ComboBox_SingleList"));
    pList->layout()->addWidget(ComboBox_SingleList);

    QWidget *pBool = panelWith(this, Label_Boolean, QStringLiteral("请选择"));
    RadioButton_Boolean_True = new QRadioButton(QStringLiteral("是"), pBool);
    RadioButton_Boolean_True->setObjectName(QStringLiteral("RadioButton_Boolean_True"));
    RadioButton_Boolean_False = new QRadioButton(QStringLiteral("否"), pBool);
    RadioButton_Boolean_False->setObjectName(QStringLiteral("RadioButton_Boolean_False"));
    pBool->layout()->addWidget(RadioButton_Boolean_True);
    pBool->layout()->addWidget(RadioButton_Boolean_False);

    // Text, integer and decimal have no case of their own and stay with the line edit.
    QWidget *shown = pString;
    switch (m_type) {
    case eIT_Date: shown = pDate; break;
    case eIT_Time: shown = pTime; break;
    case eIT_DateTime: shown = pDateTime; break;
    case eIT_SingleList: shown = pList; break;
    case eIT_Boolean: shown = pBool; break;
    default: break;
    }
    // All six panels join the layout, but Qt gives hidden widgets no room, so only the chosen one
    // is seen.
    for (QWidget *p : {pString, pDate, pTime, pDateTime, pList, pBool}) {
        p->setVisible(p == shown);
        root->addWidget(p);
    }
    root->addStretch(1);

    Button_OK = new QPushButton(QStringLiteral("确认"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_Cancle = new QPushButton(QStringLiteral("取消"), this);
    Button_Cancle->setObjectName(QStringLiteral("Button_Cancle"));
    for (QPushButton *b : {Button_OK, Button_Cancle}) {
        // Enter is handled by the value controls themselves (with the opening guard)
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancle);
    root->addLayout(buttons);
    connect(Button_OK, &QPushButton::clicked, this, &TGloInputDlg::Button_OKClick);
    connect(Button_Cancle, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    // The validators limit the characters, not the form: 1-2 can be typed and is turned down only
    // on confirming.
    if (m_type == eIT_Integer)
        Edit_String->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), Edit_String));
    else if (m_type == eIT_Float)
        Edit_String->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.-]*")), Edit_String));
    // The filter sees events before these two controls do. The date, time and radio controls have
    // none, so keys they leave unhandled arrive in keyPressEvent.
    Edit_String->installEventFilter(this);
    ComboBox_SingleList->installEventFilter(this);
}

void TGloInputDlg::showInitialValue(const TValue &inivalue, const TValue &inivalueextra)
{
    // A date-time is taken over only if it is valid. Otherwise the defaults set below stay in the
    // controls.
    const bool holdsDateTime = inivalue.kind() == TValue::Kind::DateTime && inivalue.asDateTime().isValid();
    const QDateTime given = inivalue.asDateTime();
    DateEdit_Date->setDate(TzqkFunPack::Today());
    DateEdit_DateTime->setDate(TzqkFunPack::Today());
    const QTime now = QTime::currentTime();
    // Cut to the minute because the controls show only HH:mm; the default would otherwise bring
    // unseen seconds into the result.
    TimeEdit_Time->setTime(QTime(now.hour(), now.minute()));
    TimeEdit_DateTime->setTime(QTime(now.hour(), now.minute()));

    switch (m_type) {
    case eIT_Text:
        Edit_String->setText(inivalue.asString());
        Edit_String->selectAll();
        break;
    case eIT_Integer:
        // An empty value reads as 0, so the field opens with a 0 that is selected and replaced by
        // the first key typed.
        Edit_String->setText(QString::number(inivalue.asInt64()));
        Edit_String->selectAll();
        break;
    case eIT_Float:
        Edit_String->setText(inivalue.isEmpty() ? QStringLiteral("0") : inivalue.asDecimal().normalized().toString());
        Edit_String->selectAll();
        break;
    case eIT_Date:
        if (holdsDateTime)
            DateEdit_Date->setDate(given.date());
        break;
    case eIT_Time:
        if (holdsDateTime)
            TimeEdit_Time->setTime(given.time());
        break;
    case eIT_DateTime:
        if (holdsDateTime) {
            DateEdit_DateTime->setDate(given.date());
            TimeEdit_DateTime->setTime(given.time());
        }
        break;
    case eIT_SingleList: {
        // the choices come one per line
        QStringList items = inivalue.asString().split(QLatin1Char('\n'));
        // Two lines A and B, each closed by carriage return and line feed, split into three
        // entries. The loop strips the carriage returns and the empty last entry is then removed,
        // leaving A and B. Empty lines in between stay, so the positions still match the caller's
        // text.
        for (QString &s : items) {
            if (s.endsWith(QLatin1Char('\r')))
                s.chop(1);
        }
        if (!items.isEmpty() && items.last().isEmpty())
            items.removeLast();
        ComboBox_SingleList->addItems(items);
        // The extra value is the position to preselect, counted from 0. With three items, 0 to 2
        // are accepted; a negative or larger number, or a value of another kind, leaves -1, which
        // selects nothing.
        int index = -1;
        const bool integral = inivalueextra.kind() == TValue::Kind::Integer
                              || inivalueextra.kind() == TValue::Kind::Int64;
        if (integral && inivalueextra.asInt64() >= 0 && inivalueextra.asInt64() < items.size())
            index = int(inivalueextra.asInt64());
        ComboBox_SingleList->setCurrentIndex(index);
        break;
    }
    case eIT_Boolean: {
        // Only a Boolean false preselects 否; an empty value or one of another kind gives 是.
        const bool no = inivalue.kind() == TValue::Kind::Boolean && !inivalue.asBoolean();
        (no ? RadioButton_Boolean_False : RadioButton_Boolean_True)->setChecked(true);
        break;
    }
    }
}

// The control that gets the focus. For yes/no it is the checked button, so the initial value must
// be set before this is called.
QWidget *TGloInputDlg::ValueControl() const
{
    switch (m_type) {
    case eIT_Date: return DateEdit_Date;
    case eIT_Time: return TimeEdit_Time;
    case eIT_DateTime: return DateEdit_DateTime;
    case eIT_SingleList: return ComboBox_SingleList;
    case eIT_Boolean:
        return RadioButton_Boolean_False->isChecked() ? RadioButton_Boolean_False : RadioButton_Boolean_True;
    default: return Edit_String;
    }
}

void TGloInputDlg::showEvent(QShowEvent *e)
{
    // the guard counts from when the dialog appears: on a busy machine making it can take
    // longer than the guard itself
    m_StartTimeTick.start();
    GLO_ChuangKou_DuiHuaKuang::showEvent(e);
    if (QWidget *w = ValueControl())
        w->setFocus();
}

// Turns the input into a value of the kind m_type asks for. A number that cannot be read shows a
// hint beside the edit and returns early, so the dialog stays open and the caller's parameter is
// untouched.
void TGloInputDlg::Button_OKClick()
{
    TValue value;
    switch (m_type) {
    case eIT_Text:
        value = TValue(Edit_String->text());
        break;
    case eIT_Date:
        value = TValue(DateEdit_Date->date().startOfDay());
        break;
    case eIT_Time:
        // a time alone sits on the zero day, as a time-only value always has
        value = TValue(QDateTime(QDate(1899, 12, 30), TimeEdit_Time->time()));
        break;
    case eIT_DateTime:
        // Day and time come from two controls; the time is first put on the zero day, in the form
        // of a time-only value.
        value = TValue(TzqkFunPack::MixDateWithTimeToNewDateTime(
            DateEdit_DateTime->date().startOfDay(), QDateTime(QDate(1899, 12, 30), TimeEdit_DateTime->time())));
        break;
    case eIT_Integer: {
        bool ok = false;
        // Only 32-bit integers pass, so 3000000000 is turned down just as 1-2 is.
        const int n = Edit_String->text().trimmed().toInt(&ok);
        if (!ok) {
            TzqkFunPack::BaloonPopup(this, Edit_String, QStringLiteral("请输入一个有效的整数"), TPlacement::Right);
            return;
        }
        value = TValue(n);
        break;
    }
    case eIT_Float: {
        const std::optional<Decimal> d = parseNumber(Edit_String->text());
        if (!d) {
            TzqkFunPack::BaloonPopup(this, Edit_String, QStringLiteral("请输入一个有效的数字"), TPlacement::Right);
            return;
        }
        value = TValue(*d);
        break;
    }
    case eIT_SingleList:
        // The result is the position in the list, not its text, and -1 when nothing is selected.
        value = TValue(ComboBox_SingleList->currentIndex());
        break;
    case eIT_Boolean:
        value = TValue(RadioButton_Boolean_True->isChecked());
        break;
    }
    // Stored before the dialog ends, so that the value is in place when the caller sees mrOk.
    if (m_returnparam)
        m_returnparam->val1 = value;
    SetModalResult(mrOk);
}

// True once more than KeyGuardMs has passed since the dialog appeared. Until then a key press
// still meant for the previous window cannot answer this one.
bool TGloInputDlg::keyGuardPassed() const
{
    return m_StartTimeTick.elapsed() > KeyGuardMs;
}

// Shared by the arrow keys and the mouse wheel. The step is made on a whole number: 9 stepped up
// gives 10, and 0 stepped down gives -1, as there is no lower limit.
void TGloInputDlg::stepNumber(int delta)
{
    const std::optional<Decimal> d = parseNumber(Edit_String->text());
    if (!d)
        return; // not a number: left as it is
    Edit_String->setText(QString::number(d->toInt64() + delta));
}

bool TGloInputDlg::eventFilter(QObject *watched, QEvent *e)
{
    const bool numeric = m_type == eIT_Integer || m_type == eIT_Float;
    if (watched == Edit_String) {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // The key is consumed even while the guard holds, so an early Enter has no effect
                // at all.
                if (keyGuardPassed())
                    Button_OKClick();
                return true;
            case Qt::Key_Escape:
                // An early Escape must be consumed too: passed on, it could reach keyPressEvent,
                // which closes the dialog without asking the guard.
                if (keyGuardPassed())
                    SetModalResult(mrCancel);
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
                // In a text field the arrow keys are left to the edit.
                if (!numeric)
                    break;
                stepNumber(k->key() == Qt::Key_Up ? 1 : -1);
                return true;
            default:
                break;
            }
        } else if (e->type() == QEvent::Wheel && numeric) {
            // Each wheel event counts as one step, however far the wheel turned. A sideways turn
            // gives 0 and changes nothing, but is consumed as well.
            const int dy = static_cast<QWheelEvent *>(e)->angleDelta().y();
            if (dy != 0)
                stepNumber(dy > 0 ? 1 : -1);
            return true;
        }
    } else if (watched == ComboBox_SingleList && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Confirming has to happen here, since an Enter that gets as far as keyPressEvent is
        // accepted without effect.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Button_OKClick();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            SetModalResult(mrCancel);
            return true;
        }
    }
    // Whatever was not consumed above, such as ordinary typing, goes on its normal way.
    return GLO_ChuangKou_DuiHuaKuang::eventFilter(watched, e);
}

// Receives the keys that the focused control did not handle, for instance Escape on a radio
// button.
void TGloInputDlg::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        SetModalResult(mrCancel);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->accept(); // no default button: Enter elsewhere does not end the dialog
        return;
    default:
        GLO_ChuangKou_DuiHuaKuang::keyPressEvent(e);
    }
}
