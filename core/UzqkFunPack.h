#pragma once
// The helper pack: one class of static helpers. This half holds the on-screen ones: message
// boxes, the balloon hint and glow that mark a rejected field, the typed input box and the
// multi-field input query, popup placement, grid sorting, button groups, tab switching,
// animations and the two context-menu builders (quick date ranges, birth date). The
// non-visual helpers come from TzqkFunPack_Text.
//
// Every message box and input box goes through one seam (SetDialogInterceptor): when an
// interceptor is installed nothing is shown and the interceptor answers instead. Tests use
// TMessageBoxRecorder (UMessageBoxRecorder.h) for that.

#include "UGlobalDefine.h"
#include "UGlo_Object.h"
#include "UzqkFunPack_Text.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QEasingCurve>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <utility>

class QAbstractButton;
class QAction;
class QDateTimeEdit;
class QLineEdit;
class QMenu;
class QObject;
class QTabWidget;
class QTableView;
class QWidget;

// Where a balloon hint opens relative to its control.
enum class TPlacement { Bottom, Top, Left, Right };

// Easing of the animation helpers: direction and curve, as Qt's QEasingCurve combines them.
enum class TAnimationType { In, Out, InOut };
enum class TInterpolationType {
    Linear, Quadratic, Cubic, Quartic, Quintic, Sinusoidal, Exponential, Circular, Elastic,
    Back, Bounce
};

enum class TMessageBoxKind { Error, Information, Confirm };

struct TMessageBoxRequest {
    TMessageBoxKind kind;
    QString title;
    QString text;
};

struct TInputBoxRequest {
    TUsualInputFrmType type;
    TValue inivalue;
    TValue inivalueextra;
    QString prompt;
};

struct TInputQueryRequest {
    QString caption;
    QStringList prompts;
    QStringList values;
};

// Answers the dialogs in place of a person. Installed, it sees every message box, input box
// and input query of the helper pack, and is told of every balloon hint (which is still shown:
// it does not block).
class TDialogInterceptor {
public:
    virtual ~TDialogInterceptor() = default;
    // Returns mrOk for error and information boxes, mrYes or mrNo for a confirmation.
    virtual int messageBox(const TMessageBoxRequest &request) = 0;
    // Returns mrOk (value set) or mrCancel.
    virtual int inputBox(const TInputBoxRequest &request, TValue &value) = 0;
    // Returns mrOk (values set, one per prompt) or mrCancel.
    virtual int inputQuery(const TInputQueryRequest &request, QStringList &values) = 0;
    virtual void balloon(QWidget *ctl, const QString &msg) = 0;
};

class TzqkFunPack : public TzqkFunPack_Text {
public:
    // Modal results of the program's dialogs.
    static constexpr int mrNone = 0;
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;
    static constexpr int mrYes = 6;
    static constexpr int mrNo = 7;

    // Colour and duration every rejected field is marked with.
    static constexpr unsigned GlowGold = 0xFFFFD700u;
    static constexpr int GlowSeconds = 6;

    using TModalResultProc = std::function<void(int modalResult)>;
    using TInputQueryCloseProc = std::function<void(int modalResult, const QStringList &values)>;

    // ---- message boxes (modal; they return after the person has answered) ----
    static void MessageBox_Error(const QString &msg);
    static void MessageBox_Information(const QString &msg);
    // Yes and No, No being the default button. The callback receives mrYes or mrNo and has run
    // when the call returns; the answer is returned as well.
    static int MessageBox_Confirm(const QString &msg, const TModalResultProc &callback = {});
    // For a question whose Yes and No both write: Yes, No and 取消 (the default); mrCancel
    // when the box is cancelled or closed, so that only a real answer writes.
    static int MessageBox_ConfirmOrClose(const QString &msg);
    // One line edit per prompt, pre-filled with `values`; a prompt starting with a control
    // character (e.g. "\x01") is a masked field and that character is not shown. The callback
    // receives mrOk or mrCancel and the texts before the call returns.
    static int InputQuery_Multi(const QString &caption, const QStringList &prompts,
                                const QStringList &values, const TInputQueryCloseProc &callback = {});

    // Installs `interceptor` (null: show the real dialogs again); returns the one it replaces.
    static TDialogInterceptor *SetDialogInterceptor(TDialogInterceptor *interceptor);
    static TDialogInterceptor *DialogInterceptor();
    // Titles of the three kinds of message box.
    static QString MessageBoxTitle(TMessageBoxKind kind);

    // ---- field marking ----
    // Shows msg in a balloon beside ctl, the callout pointing at it. One balloon per container,
    // reused by later calls; it closes on a click elsewhere.
    static void BaloonPopup(QWidget *Container, QWidget *ctl, const QString &msg,
                            TPlacement cp = TPlacement::Right);
    // Makes targetctl glow in color for secs seconds; a second call restarts the full time.
    static void AppendGlowEffect(QWidget *targetctl, int secs = GlowSeconds,
                                 QColor color = QColor::fromRgba(GlowGold));
    // The balloon and its parts, found by these object names.
    static const char *const BalloonPopupTag;
    static const char *const BalloonCalloutTag;
    static const char *const BalloonTextTag;
    static const char *const BalloonAnimationTag;
    static const char *const GlowEffectTag;
    static const char *const GlowAnimationTag;
    static const char *const GlowTimerTag;

    // ---- input ----
    // The typed input dialog, modal; mrOk puts the value into returnvalue.val1, mrCancel leaves
    // returnvalue alone. For eIT_SingleList, inivalue holds the choices one per line and
    // inivalueextra the preselected index.
    static int DoInputBox(TUsualInputFrmType nType, const TValue &inivalue,
                          const TValue &inivalueextra, const QString &prompt,
                          TzqkParam &returnvalue);
    // The same with a private parameter block; the callback has run when the call returns.
    static void DoInputBoxCallBack(TUsualInputFrmType nType, const TValue &inivalue,
                                   const TValue &inivalueextra, const QString &prompt,
                                   const TUsualInputFrmCloseProc &callback);

    // ---- grids, buttons, tabs and placement ----
    // Sorts the grid by the clicked column: descending when the grid is sorted ascending now,
    // ascending otherwise. A column outside the grid does nothing.
    static void OrderByFieldOnGridTitleClick(QTableView *linker, int col_index);
    // Releases every checkable button among container's children and presses exceptbtn.
    static void UnpressedAllOtherButtonsExcept(QWidget *container, QAbstractButton *exceptbtn = nullptr);
    // Activates tabitem with a slide, backwards when it comes before the active tab.
    static void SwitchToTabWithTransition(QTabWidget *tabcontrol, QWidget *tabitem);
    // The nearest window above ctl; null when there is none.
    static QWidget *GetControlParentForm(QWidget *ctl);
    // Bottom-left corner of ctl on the screen: where drop-down popup menus open.
    static QPoint GetControlPopupMenu_PopupPointF(QWidget *ctl);

    // ---- animations ----
    static QEasingCurve EasingCurve(TAnimationType type, TInterpolationType interpolation);
    // Animates a numeric property of Target to newValue; the animation frees itself at the end.
    static void AnimateFloat(QObject *Target, const QByteArray &propertyName, double newValue,
                             double durationSecs = 0.2, TAnimationType type = TAnimationType::In,
                             TInterpolationType interpolation = TInterpolationType::Linear);
    static void AnimateFloatDelay(QObject *Target, const QByteArray &propertyName, double newValue,
                                  double durationSecs = 0.2, double delaySecs = 0.0,
                                  TAnimationType type = TAnimationType::In,
                                  TInterpolationType interpolation = TInterpolationType::Linear);
    // Runs the animation and returns when it has ended; events keep being processed.
    static void AnimateFloatWait(QObject *Target, const QByteArray &propertyName, double newValue,
                                 double durationSecs = 0.2, TAnimationType type = TAnimationType::In,
                                 TInterpolationType interpolation = TInterpolationType::Linear);
    // Flips a picture of ctl once around the Y axis (around X when coordinate is "X") in
    // duration seconds and returns when done; ctl itself is covered meanwhile.
    static void ControlSwitch3DEffect(QWidget *ctl, const QString &coordinate, double durationSecs);

    // ---- context menus ----
    // "Today" of the menus below; the workstation's date unless a caller (or a test) sets
    // another source, e.g. the database server's date.
    using TTodayProc = std::function<QDate()>;
    static void SetTodayProvider(TTodayProc provider);
    static QDate Today();

    static class TRiQiFanWeiChaXun_FuZhuQi *CreateContextMenu_ForDateRangePair(
        QObject *parent, QDateTimeEdit *dt_begin, QDateTimeEdit *dt_end);
    static class TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi *CreateContextMenu_CSRQ_12ShengXiaoCuanZe(
        QObject *parent, QLineEdit *editCtrol, QMenu *popupMenu, const QString &formatString,
        int startyear, int defaultmonth, int defaultday);
};

// The quick date-range menu of a pair of date edits.
class TRiQiFanWeiChaXun_FuZhuQi : public GLO_FmxObject_JiLei {
    Q_OBJECT
public:
    TRiQiFanWeiChaXun_FuZhuQi(QObject *AOwner, QDateTimeEdit *dt_begin, QDateTimeEdit *dt_end);
    ~TRiQiFanWeiChaXun_FuZhuQi() override;

    // First and last day of the range of a command tag (0 today … 12 second half of last
    // year); an unknown tag gives two invalid dates.
    static std::pair<QDate, QDate> RangeOf(int tag, const QDate &today);
    // Sets the two edits to the range of `tag` as of today.
    void ApplyRange(int tag);

    QMenu *PopupMenu() const { return m_PopupMenu; }

    QPointer<QDateTimeEdit> m_DateEdit_Begin;
    QPointer<QDateTimeEdit> m_DateEdit_End;
    QMenu *m_PopupMenu = nullptr;

private:
    void attach(QDateTimeEdit *edit);
};

// The birth-date menu: age, lunar birth date and the years of each zodiac animal.
class TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi : public GLO_FmxObject_JiLei {
    Q_OBJECT
public:
    TCSRQ_ShengCheng12ShengXiaoXuanZeCaiDan_FuZhuQi(QObject *AOwner, QLineEdit *editCtrol,
                                                   QMenu *popupMenu, const QString &formatString,
                                                   int startyear, int defaultmonth, int defaultday);

    // Zodiac position (1 = 鼠 … 12 = 猪) of a year; 1960 is a 鼠 year.
    static int ZodiacPosition(int year);
    // The ten years the animal at `position` lists for `startyear`.
    static QList<int> ZodiacYears(int startyear, int position);
    // "2020年--5岁", or "2031年" for a year after the current one.
    static QString ZodiacYearText(int year, int currentYear);
    // The birth date of someone `age` years old today; invalid when the age is refused.
    static QDate BirthDateForAge(int age, const QDate &today);

    void InputAge();        // "直接输入年龄"
    void InputLunarDate();  // "输入农历出生日期转换公历日期"
    void ChooseYear(int year);

    QPointer<QLineEdit> m_Edit;
    QString m_FormatString;
    int m_DefaultMonth = 1;
    int m_DefaultDay = 1;
    QAction *m_MenuItem_Shu = nullptr;
    QAction *m_MenuItem_Niu = nullptr;
    QAction *m_MenuItem_Hu = nullptr;
    QAction *m_MenuItem_Tu = nullptr;
    QAction *m_MenuItem_Long = nullptr;
    QAction *m_MenuItem_She = nullptr;
    QAction *m_MenuItem_Ma = nullptr;
    QAction *m_MenuItem_Yang = nullptr;
    QAction *m_MenuItem_Hou = nullptr;
    QAction *m_MenuItem_Ji = nullptr;
    QAction *m_MenuItem_Gou = nullptr;
    QAction *m_MenuItem_Zhu = nullptr;

    std::array<QAction *, 12> ZodiacItems() const;

private:
    void writeDate(const QDate &d);
    void fill(QMenu *menu, int startyear);
};

// The instance the start-up keeps for the whole run (every helper is static; it only exists).
TzqkFunPack &GlobalZqkFunPack();
