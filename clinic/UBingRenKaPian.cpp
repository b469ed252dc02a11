/*
 * Builds the input rows of a patient card and turns a typed ID into a birth date and a sex. The
 * row builders take edits the caller has already made, wrap each in a new box under the edit's own
 * parent and return the box, so the caller places the box and keeps its pointer to the edit.
 * Nothing is stored between calls; what was typed lives in the widgets alone.
 */
#include "UBingRenKaPian.h"

#include "UGuaHaoDengJiCunPan.h"
#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace BingRenKaPian {

QLineEdit *BianJiKuang(QWidget *parent, const QString &prompt, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setPlaceholderText(prompt);
    // The default 0 sets no limit, so Qt's own of 32767 characters stays and no balloon is
    // connected.
    if (maxLength > 0) {
        e->setMaxLength(maxLength);
        // a paste longer than the box takes is cut: say so instead of cutting it without a word
        QObject::connect(e, &QLineEdit::inputRejected, e, [e, maxLength] {
            TzqkFunPack::BaloonPopup(e->window(), e, QStringLiteral("最多只能输入%1个字，多出的部分没有录入").arg(maxLength),
                                     TPlacement::Right);
        });
    }
    return e;
}

QString WenBen(const QLineEdit *e)
{
    return e->text().trimmed();
}

namespace {
QWidget *row(QWidget *parent, QHBoxLayout *&layout)
{
    auto *box = new QWidget(parent);
    layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    return box;
}

QToolButton *dropButton(QWidget *parent, const QString &hint)
{
    auto *drop = new QToolButton(parent);
    drop->setArrowType(Qt::DownArrow);
    drop->setToolTip(hint);
    return drop;
}
} // namespace

QWidget *ChuShengRiQiKuang(QWidget *owner, QLineEdit *birth, QMenu *menu, QWidget *extra)
{
    QHBoxLayout *layout = nullptr;
    QWidget *box = row(birth->parentWidget(), layout);
    // Adding the edit to the layout moves it under the new box, so its old parent has to be read
    // first, as the row() call does.
    layout->addWidget(birth, 1);
    // the age and zodiac menu fills the birth date from an age, a lunar date or a zodiac year
    TzqkFunPack::CreateContextMenu_CSRQ_12ShengXiaoCuanZe(owner, birth, menu, QStringLiteral("yyyyMMdd"), 1920, 1, 1);
    QToolButton *drop = dropButton(box, QStringLiteral("按年龄、农历或生肖推测出生日期"));
    // The menu is the context of the connection, so a click does nothing once the menu is gone.
    QObject::connect(drop, &QToolButton::clicked, menu,
                     [birth, menu] { menu->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(birth)); });
    layout->addWidget(drop);
    if (extra)
        layout->addWidget(extra, 1);
    return box;
}

QWidget *ShenFenZhengKuang(QLineEdit *id, QPushButton *check)
{
    id->setMaxLength(18);
    // The pattern also matches a part of a number, down to the empty text; otherwise the first
    // digit could not be typed. Length and check digit are left to the "校验" button.
    id->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9Xx]{0,18}")), id));
    QHBoxLayout *layout = nullptr;
    QWidget *box = row(id->parentWidget(), layout);
    layout->addWidget(id, 1);
    layout->addWidget(check);
    return box;
}

QWidget *DiZhiKuang(QLineEdit *address, const std::function<void()> &onDrop)
{
    QHBoxLayout *layout = nullptr;
    QWidget *box = row(address->parentWidget(), layout);
    layout->addWidget(address, 1);
    QToolButton *drop = dropButton(box, QStringLiteral("选择一个预设的地址"));
    QObject::connect(drop, &QToolButton::clicked, box, onDrop);
    layout->addWidget(drop);
    return box;
}

QString ShenFenZhengTianChong(QLineEdit *id, QLineEdit *birth)
{
    const QString upper = id->text().toUpper();
    // setText moves the cursor to the end, so it runs only when a letter changed, such as a final
    // x to X.
    if (upper != id->text())
        id->setText(upper);
    const QString date = TGuaHaoDengJiCunPan::ChuShengRiQiOfId(upper);
    // Without a date from the ID the birth box keeps what it holds. The sex is only returned;
    // showing it is up to the caller.
    if (date.isEmpty())
        return QString();
    birth->setText(date);
    return TGuaHaoDengJiCunPan::XingBieOfId(upper);
}

bool ShenFenZhengJiaoYan(QWidget *container, QLineEdit *id)
{
    const QString verdict = TzqkFunPack_Text::IDVerifyOK(WenBen(id));
    // A result other than "OK" is itself the message shown to the user.
    if (verdict == QLatin1String("OK"))
        return true;
    TzqkFunPack::BaloonPopup(container, id, verdict, TPlacement::Right);
    TzqkFunPack::AppendGlowEffect(id, 3);
    return false;
}

QLabel *TouXiangKuang(QWidget *parent, int width, int height)
{
    auto *box = new QLabel(parent);
    box->setFixedSize(width, height);
    box->setFrameShape(QFrame::Box);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

// A null image empties the box. Others keep their proportions: 300 x 400 in a box of 90 x 100
// becomes 75 x 100.
void XianShiTouXiang(QLabel *box, const QImage &img)
{
    box->setPixmap(img.isNull() ? QPixmap()
                                : QPixmap::fromImage(img.scaled(box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace BingRenKaPian
