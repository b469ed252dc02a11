#pragma once
// The pieces of a patient card that the registration desk and the doctor's workbench share:
// the plain edit, the birth-date box with its age and zodiac menu, the ID box with its check,
// the address box with its preset button, the photo box and its picture, and what typing an ID
// fills in. Each window lays the pieces out and keeps its own rules for saving.

#include <QString>
#include <functional>

class QImage;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace BingRenKaPian {

QLineEdit *BianJiKuang(QWidget *parent, const QString &prompt = QString(), int maxLength = 0);
QString WenBen(const QLineEdit *e); // the trimmed text

// The birth-date edit with the drop button that opens the age and zodiac menu (filled here for
// "yyyyMMdd") at the edit's bottom-left corner; `extra` goes on the same row when given.
QWidget *ChuShengRiQiKuang(QWidget *owner, QLineEdit *birth, QMenu *menu, QWidget *extra = nullptr);
// The ID edit (digits and X, 18 at most) with its "校验" button.
QWidget *ShenFenZhengKuang(QLineEdit *id, QPushButton *check);
// The address edit with the drop button that runs `onDrop` (the preset menu).
QWidget *DiZhiKuang(QLineEdit *address, const std::function<void()> &onDrop);

// After typing an ID: shown in upper case; a valid ID fills the birth date, and the sex box
// when it is empty. Returns the sex the ID stands for ("" when not valid).
QString ShenFenZhengTianChong(QLineEdit *id, QLineEdit *birth);
// "校验": a balloon at the ID when it is no valid resident ID; true when it is.
bool ShenFenZhengJiaoYan(QWidget *container, QLineEdit *id);

// The photo box (a framed label of the given size) and its picture, scaled to fit.
QLabel *TouXiangKuang(QWidget *parent, int width, int height);
void XianShiTouXiang(QLabel *box, const QImage &img);

} // namespace BingRenKaPian
