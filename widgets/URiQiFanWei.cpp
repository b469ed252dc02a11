/*
 * Puts a captioned pair of date edits into a caller's bar and hands back the two chosen days.
 * build() has to run before from() or to(), because both dereference the edits it creates.
 */
#include "URiQiFanWei.h"

#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>

void TRiQiFanWei::build(QWidget *parent, QHBoxLayout *bar, const QString &caption)
{
    const QDate today = serverToday();
    // Loops over the addresses of the two members, so each new edit is stored in the struct
    // itself. The parent owns both.
    for (QDateTimeEdit **e : {&DateEdit1, &DateEdit2}) {
        *e = new QDateTimeEdit(parent);
        (*e)->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        (*e)->setCalendarPopup(true);
        (*e)->setDate(today);
    }
    TzqkFunPack::CreateContextMenu_ForDateRangePair(parent, DateEdit1, DateEdit2);
    bar->addWidget(new QLabel(caption, parent));
    bar->addWidget(DateEdit1);
    bar->addWidget(new QLabel(QStringLiteral("至"), parent));
    bar->addWidget(DateEdit2);
}

QDate TRiQiFanWei::from() const { return DateEdit1->date(); }
QDate TRiQiFanWei::to() const { return DateEdit2->date(); }

QDate TRiQiFanWei::serverToday()
{
    return serverNow().date();
}

QDateTime TRiQiFanWei::serverNow()
{
    try {
        if (TMyDataModule *dm = MyDataModule())
            return dataaccess::serverNow(*dm);
    } catch (const std::exception &) {
        // fall back to this workstation's clock
    }
    // Reached without a data module as well as after a failed read, so callers get a usable time
    // either way.
    return QDateTime::currentDateTime();
}
