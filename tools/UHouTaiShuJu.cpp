#include "UHouTaiShuJu.h"

#include "data/UMainDataModule.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace HouTaiShuJu {

QString CuoWuWenBen(const QString &reason)
{
    return QStringLiteral("SQL Exception occured!\r\n") + reason;
}

QString FeiChaXunWenBen()
{
    return QStringLiteral("只能执行一条查询(SELECT)语句。该语句不是单条查询语句，未执行。");
}

std::unique_ptr<fb::Connection> DuLiLianJie()
{
    TMyDataModule *dm = MyDataModule();
    if (!dm || !dm->FDConnection_MainFireBird().isOpen())
        throw fb::Error(QStringLiteral("数据库未连接"));
    auto c = std::make_unique<fb::Connection>();
    c->open(dm->FDConnection_MainFireBird().params());
    return c;
}

QString YaoZhiXingDeYuJu(const QPlainTextEdit *editor)
{
    // a selection holds U+2029 for its line breaks
    const QString selected =
        editor->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')).trimmed();
    return selected.isEmpty() ? editor->toPlainText().trimmed() : selected;
}

fb::DataSet ZhiDuChaXun(fb::Connection &c, const QString &sql)
{
    QString text = sql.trimmed();
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    std::unique_ptr<fb::Statement> s = c.prepareAsWritten(text);
    if (!s->isSelect())
        throw fb::Error(FeiChaXunWenBen());
    fb::DataSet rows = s->openCursor();
    while (s->cursorOpen() && s->fetchCursor(rows, 1000) > 0) {
    }
    s->closeCursor();
    return rows;
}

} // namespace HouTaiShuJu
