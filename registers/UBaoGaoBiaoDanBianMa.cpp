/*
 * Moves values between the controls of a report form and the columns of its table, choosing the
 * conversion by each column's kind. BangDingZhi collects the values to save through Zhi, and
 * TianChong puts a stored row back; the static helpers hold the conversions for dates, weights and
 * radio groups in both directions. Controls are looked up by name on each use, so the object keeps
 * only the column table and a pointer to the area, which it doesn't own and which must outlive it.
 * A new kind needs a case in both Zhi and TianChong.
 */
#include "UBaoGaoBiaoDanBianMa.h"

#include "core/ULineEditWidth.h"
#include "core/UzqkFunPack_Text.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>

TBaoGaoBianMa::TBaoGaoBianMa(const TBaoGaoLieBiao &lie, QWidget *area) : m_lie(lie), m_area(area) {}

QWidget *TBaoGaoBianMa::control(const QString &name) const
{
    return m_area->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
}

// A button that isn't found stays in the list as null, because the position determines the code:
// with the second of three missing, the third still means "3".
QVector<QAbstractButton *> TBaoGaoBianMa::buttonsOf(const TBaoGaoLie &l) const
{
    QVector<QAbstractButton *> b;
    for (const QString &n : l.buttons)
        b << qobject_cast<QAbstractButton *>(control(n));
    return b;
}

namespace {
// A null or unsupported widget reads as empty text, so a missing control doesn't stop a save.
QString textOf(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        return m->toPlainText();
    return QString();
}

void setTextOf(QWidget *w, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        m->setPlainText(text);
}
} // namespace

// The counterpart of TianChong for one column. The form-state kinds have no control to read and
// end in the default branch with an invalid value.
QVariant TBaoGaoBianMa::Zhi(const TBaoGaoLie &l, const QDateTime &now) const
{
    switch (l.kind) {
    case TBaoGaoLieZhongLei::WenBen:
        return textOf(control(l.control)).trimmed();
    case TBaoGaoLieZhongLei::DanXuan:
        return DanXuanMa(buttonsOf(l));
    case TBaoGaoLieZhongLei::FuXuan: {
        auto *b = qobject_cast<QAbstractButton *>(control(l.control));
        return b && b->isChecked();
    }
    case TBaoGaoLieZhongLei::RiQiBiTian:
    case TBaoGaoLieZhongLei::RiQiKeXuan: {
        const QDateTime d = RiQi(textOf(control(l.control)), now);
        // Required and optional dates behave alike here: bad text becomes an invalid QVariant.
        // Refusing a bad required date is up to the caller, before it binds these values.
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case TBaoGaoLieZhongLei::TiZhong:
        return TiZhongZhi(textOf(control(l.control)));
    default:
        return QVariant();
    }
}

QVector<QPair<QString, QVariant>> TBaoGaoBianMa::BangDingZhi(const QDateTime &now, qint64 zuozhe,
                                                            qint64 bingren) const
{
    QVector<QPair<QString, QVariant>> v;
    for (const TBaoGaoLie &l : m_lie) {
        // The key, GUID and version columns are left out, so a statement built from this list has
        // to supply them separately.
        if (l.kind == TBaoGaoLieZhongLei::GuanJian)
            continue;
        if (l.kind == TBaoGaoLieZhongLei::ZuoZhe)
            v << qMakePair(l.column, QVariant(zuozhe));
        else if (l.kind == TBaoGaoLieZhongLei::BingRen)
            v << qMakePair(l.column, QVariant(bingren));
        else
            v << qMakePair(l.column, Zhi(l, now));
    }
    return v;
}

void TBaoGaoBianMa::TianChong(const TBaoGaoLie &l, const QVariant &stored)
{
    switch (l.kind) {
    case TBaoGaoLieZhongLei::WenBen:
        setTextOf(control(l.control), stored.isValid() ? stored.toString().trimmed() : QString());
        break;
    case TBaoGaoLieZhongLei::DanXuan:
        // Trimmed because a code from a fixed-width column may come padded: "2 " has to match "2".
        SheDanXuan(buttonsOf(l), stored.isValid() ? stored.toString().trimmed() : QString());
        break;
    case TBaoGaoLieZhongLei::FuXuan:
        if (auto *b = qobject_cast<QAbstractButton *>(control(l.control)))
            b->setChecked(stored.isValid() && stored.toBool());
        break;
    case TBaoGaoLieZhongLei::RiQiBiTian:
    case TBaoGaoLieZhongLei::RiQiKeXuan:
        setTextOf(control(l.control), RiQiWenBen(stored));
        break;
    case TBaoGaoLieZhongLei::TiZhong:
        setTextOf(control(l.control), TiZhongWenBen(stored));
        break;
    default:
        break;
    }
}

void TBaoGaoBianMa::TianChong(const fb::DataSet &ds, int row)
{
    for (const TBaoGaoLie &l : m_lie) {
        const int col = ds.fieldIndex(l.column);
        // A column the dataset lacks leaves its control as it was, whereas a NULL in an existing
        // column empties it.
        if (col >= 0)
            TianChong(l, ds.value(row, col));
    }
}

// Works from the area's children rather than the column table, so it also clears controls that no
// column names. Buttons that aren't checkable, such as push buttons, are left alone.
void TBaoGaoBianMa::QingKong()
{
    for (QObject *o : m_area->children()) {
        if (auto *e = qobject_cast<QLineEdit *>(o))
            e->clear();
        else if (auto *m = qobject_cast<QPlainTextEdit *>(o))
            m->clear();
        else if (auto *b = qobject_cast<QAbstractButton *>(o); b && b->isCheckable())
            QuXiaoXuanZhong(b);
    }
}

void TBaoGaoBianMa::SheZhiShuRuGuiZe()
{
    for (const TBaoGaoLie &l : m_lie) {
        auto *e = qobject_cast<QLineEdit *>(control(l.control));
        if (!e)
            continue;
        // Dates are tested first, so a `width` given for a date column has no effect. Memos never
        // get this far, as the cast to QLineEdit skips them.
        if (l.kind == TBaoGaoLieZhongLei::RiQiBiTian || l.kind == TBaoGaoLieZhongLei::RiQiKeXuan) {
            e->setMaxLength(8);
            // Zero to eight digits must pass, or typing the date digit by digit would be blocked.
            // Whether the finished text is a real date is decided in RiQi.
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,8}")), e));
            e->setPlaceholderText(QStringLiteral("形如:20200721"));
            TLineEditWidth::KeepPromptWhole(e);
        } else if (l.width > 0) {
            e->setMaxLength(l.width);
        }
    }
}

// Table and column names can't be bound as parameters and go into the SQL text as they are, so
// they must come from the program's own tables, never from input. Only the key is bound.
QString TBaoGaoBianMa::QuanHangSelect(const QString &table, const TBaoGaoLieBiao &lie)
{
    QStringList cols;
    for (const TBaoGaoLie &l : lie)
        cols << l.column;
    return QStringLiteral("SELECT %1 FROM %2 WHERE LIUSHUISN = :LIUSHUISN").arg(cols.join(QStringLiteral(", ")), table);
}

QDateTime TBaoGaoBianMa::RiQi(const QString &text, const QDateTime &now)
{
    QDateTime d;
    if (!TzqkFunPack_Text::CombineDateStrAndTTimeToTDateTime(text, now, d))
        return QDateTime();
    return d;
}

// Drops the time of day: 2020-07-21 14:35 becomes "20200721". Saving that text again attaches the
// time of the new `now`, not 14:35.
QString TBaoGaoBianMa::RiQiWenBen(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return QString();
    const QDateTime d = stored.toDateTime();
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}

// The system's number format is tried first and the plain one with a decimal point only if that
// fails, so a text valid in both takes the system's reading. On a workstation with a decimal
// comma, "62,5" gives 62.5 at the first attempt.
QVariant TBaoGaoBianMa::TiZhongZhi(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    double v = QLocale::system().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    // !(v > 0) rejects NaN along with zero and negative numbers; infinity needs the separate test.
    if (!ok || !(v > 0) || !qIsFinite(v))
        return QVariant();
    return v;
}

QString TBaoGaoBianMa::TiZhongWenBen(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return QString();
    // Rounds to two decimals, 62.456 showing as "62.46", and uses a point in every locale, a form
    // that TiZhongZhi's second attempt accepts.
    return QString::number(stored.toDouble(), 'f', 2);
}

// The code is the position plus one, so reordering a column's buttons changes the meaning of
// stored rows. The first checked button wins.
QString TBaoGaoBianMa::DanXuanMa(const QVector<QAbstractButton *> &buttons)
{
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i] && buttons[i]->isChecked())
            return QString::number(i + 1);
    return QStringLiteral("0");
}

// Codes are compared as text, so "02" selects nothing. With code "2" and three buttons, the first
// and third are unchecked and the second is checked.
void TBaoGaoBianMa::SheDanXuan(const QVector<QAbstractButton *> &buttons, const QString &code)
{
    for (int i = 0; i < buttons.size(); ++i) {
        if (!buttons[i])
            continue;
        if (code == QString::number(i + 1))
            buttons[i]->setChecked(true);
        else
            QuXiaoXuanZhong(buttons[i]);
    }
}

void TBaoGaoBianMa::QuXiaoXuanZhong(QAbstractButton *b)
{
    if (!b || !b->isChecked())
        return;
    // an exclusive group (or auto-exclusive radio button) refuses to uncheck its last button
    QButtonGroup *g = b->group();
    const bool groupExclusive = g && g->exclusive();
    const bool autoExclusive = b->autoExclusive();
    // Both kinds of exclusivity must be off before setChecked(false) and are restored only
    // afterwards; the group then stays empty until a button is checked.
    if (groupExclusive)
        g->setExclusive(false);
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(autoExclusive);
    if (groupExclusive)
        g->setExclusive(true);
}

QString TBaoGaoBianMa::AnQuanWenJianMing(const QString &proposed)
{
    QString s;
    for (const QChar c : proposed) {
        if (c.category() == QChar::Other_Control || QStringLiteral("\\/:*?\"<>|").contains(c))
            s += QLatin1Char('_');
        else
            s += c;
    }
    // Runs after the character replacement, so "../a.jpg" has already become ".._a.jpg" and now
    // turns into "__a.jpg".
    while (s.contains(QStringLiteral("..")))
        s.replace(QStringLiteral(".."), QStringLiteral("_"));
    // Trimming has to precede the dot tests: " .jpg" begins with a dot only once the space is
    // gone, and then becomes "_jpg".
    s = s.trimmed();
    // a leading dot hides the file, a trailing one is dropped by some systems
    while (s.startsWith(QLatin1Char('.')))
        s[0] = QLatin1Char('_');
    while (s.endsWith(QLatin1Char('.')))
        s[s.size() - 1] = QLatin1Char('_');
    return s.isEmpty() ? QStringLiteral("报告") : s;
}
