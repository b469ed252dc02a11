#pragma once
// What the two back-office SQL tools share: a connection of their own to the clinic database
// (a long or cancelled statement never holds the program's connection), the statement to run
// from an editor, and the read-only run of a typed query.

#include "data/fb/DataSet.h"
#include "data/fb/FbConnection.h"

#include <QString>
#include <memory>

class QPlainTextEdit;

namespace HouTaiShuJu {
// "SQL Exception occured!\r\n" + the reason: the text of every failed statement.
QString CuoWuWenBen(const QString &reason);
// The refusal of a statement that is not one query.
QString FeiChaXunWenBen();

// A new connection to the database the program's data module uses. Throws when there is none.
std::unique_ptr<fb::Connection> DuLiLianJie();

// The selection of the editor, trimmed, when it is not blank; otherwise the whole text, trimmed.
QString YaoZhiXingDeYuJu(const QPlainTextEdit *editor);

// Runs a typed query as written and returns all its rows. Accepted only when the database
// reports the text as one SELECT (a trailing ";" is dropped); anything else throws fb::Error
// with FeiChaXunWenBen(). The rows are read in a read-only transaction, so nothing the query
// calls can write.
fb::DataSet ZhiDuChaXun(fb::Connection &c, const QString &sql);
} // namespace HouTaiShuJu
