#pragma once
// The helper pack's non-visual half: dates, ages, ID numbers, capital amounts, pinyin codes,
// search text, trace-code lists, compression, the shell, the calling notice and the Excel 97
// export. TzqkFunPack (UzqkFunPack.h) derives from it, so every helper is called as
// TzqkFunPack::Name.

#include "core/Decimal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractItemModel;
class QIODevice;
class TmyUserSecurityData;

// How a grid column is written into the Excel 97 sheet.
enum class TExcelCellKind {
    Auto,    // from the model's field type, else the column's first non-empty value
    Integer, // integer cell (number cell when the value does not fit the integer record)
    Number,  // number cell (floating and decimal fields)
    Boolean, // text "是" / "否"
    Text     // the cell's display text
};
// The horizontal header role through which a model gives a column's kind (an int of
// TExcelCellKind) from its field type, so that a column holding only NULLs still gets its kind.
inline constexpr int ExcelCellKindRole = Qt::UserRole + 69;
// The horizontal header role through which a model names the dataset field a column shows (the
// column's member name); the grid export frame offers only the columns that have one.
inline constexpr int GridMemberNameRole = Qt::UserRole + 70;

class TzqkFunPack_Text {
public:
    // ---- dates and ages ----
    static QDateTime SkipDateTimeToBeginOfDay(const QDateTime &dt);
    static QDateTime SkipDateTimeToEndOfDay(const QDateTime &dt);
    // The first and the last millisecond of a day, the two ends of a date range's statement.
    static QDateTime BeginOfDay(const QDate &d);
    static QDateTime EndOfDay(const QDate &d);
    static QDateTime MixDateWithTimeToNewDateTime(const QDateTime &dt, const QDateTime &tm);
    // dtstr "yyyyMMdd" joined with the time of dt; false (dtResult untouched) on bad text.
    static bool CombineDateStrAndTTimeToTDateTime(const QString &dtstr, const QDateTime &dt,
                                                  QDateTime &dtResult);
    // Calendar days spanned by the two dates, both included (times ignored).
    static int MyContainDays(const QDate &dt1, const QDate &dt2);
    static int MyContainDays(const QDateTime &dt1, const QDateTime &dt2);
    static QString zqkConvertBirthdayToAge(const QDate &dtBirthday);
    static QString zqkConvertBirthdayToAgeByDate(const QDate &dtBirthday, const QDate &enddate);
    // Days of a month; 0 for a month number outside 1..12.
    static int YueTianShu(int year, int month);

    // ---- resident ID numbers ----
    static QString IDConvert15To18(const QString &sfzh15);
    // "OK" or the reason the number is invalid.
    static QString IDVerifyOK(const QString &sfzh);

    // ---- money ----
    // The amount in Chinese capital numerals (sign dropped, rounded to cents). Amounts of 13
    // or more integer digits give an empty text: no bill comes near them.
    static QString MoneySmallToBig(const Decimal &mfloat);

    // ---- pinyin search codes and search text ----
    // Pinyin of a character text (e.g. "zhang"), or the character itself when unknown. The
    // data module installs its table lookup here at start-up.
    using HanZiPinYinLookup = std::function<QString(const QString &hanzi)>;
    static void SetHanZiPinYinLookup(HanZiPinYinLookup lookup);
    static QString zqkGetHZPinYin(const QString &AHzStr);
    static QString zqkGetHZPinYin(const QString &AHzStr, const HanZiPinYinLookup &lookup);
    // Removes SQL command words from typed search text. Only a cleaner for what the person
    // typed: the result still reaches SQL only as a parameter value.
    static QString DeleteSQLKeyWords(const QString &sqlstr);
    // The typed search text as the lists search it: trimmed, cleaned of SQL command words and
    // trimmed again (a text of command words only becomes empty and lists everything).
    static QString CleanSearchText(const QString &typed);

    // ---- LIKE searches of typed text ----
    // A typed "%" or "_" must match itself, not any text, so patterns escape them (and the
    // escape character itself) with LikeEscapeChar. The pattern goes to SQL only as a bound
    // parameter, always with the ESCAPE clause: use LikeCondition to write it.
    static constexpr QChar LikeEscapeChar = QLatin1Char('\\');
    // The text with %, _ and the escape character escaped.
    static QString LikeEscaped(const QString &text);
    // "%text%": rows containing the text.
    static QString LikeContainsPattern(const QString &text);
    // "text%": rows starting with the text.
    static QString LikeStartsWithPattern(const QString &text);
    // "<expr> LIKE CAST(:<param> AS VARCHAR(8191)) ESCAPE '\'" (param without the colon), e.g.
    // LikeCondition("UPPER(A.JSM)", "T_UP") with params {"T_UP", LikeContainsPattern(t.toUpper())}.
    static QString LikeCondition(const QString &expr, const QString &param);

    // Text in the workstation's ANSI code page (GBK) and back. Characters GBK cannot hold
    // become "?"; undecodable bytes become U+FFFD.
    static QByteArray _StrToAnsiBytes(const QString &s);
    static QString _AnsiBytesToStr(const QByteArray &bytes);

    // ---- trace-code lists ----
    static QString _StrArrToBase64Str(const QStringList &_arr);
    // The number of codes, or -1 (and an empty list) when a piece is not Base64.
    static int _Base64StrToStrArr(const QString &_str, QStringList &_arr);

    // ---- compression ----
    // Nothing unpacked grows beyond this many bytes unless the caller asks for another limit.
    static constexpr qint64 DefaultUnpackLimit = 256LL * 1024 * 1024;
    static bool CompressionStream_ZLib(QIODevice *in_stream, QIODevice *out_stream);
    static bool DecompressionStream_ZLib(QIODevice *in_stream, QIODevice *out_stream,
                                         qint64 maxOutput = DefaultUnpackLimit);
    static bool UnzipSingleFromStream(QIODevice *ms_zip, QIODevice *ms_file,
                                      const QString &filename_in_archieve, QString &errormsg,
                                      qint64 maxOutput = DefaultUnpackLimit);
    static bool ZipSingleIntoStream(QIODevice *ms_zip, QIODevice *ms_file,
                                    const QString &filename_in_archieve, QString &errormsg);

    // ---- shell ----
    // Opens a file, folder or web address with the desktop's associated program. Only "open"
    // is supported; parameters and folder are not passed on (nothing is run as a command).
    static bool Desktop_ShellExecute(const QString &lpOperation, const QString &lpFile,
                                     const QString &lpParameters, const QString &lpDirectory);
    // Records the folder "openssl4indy" of the program's folder. Qt loads the system's
    // OpenSSL, so the folder is only kept for diagnostics.
    static void _SetIndyOpenSSLLibPath();
    static QString TlsLibraryFolder();

    // ---- calling notice for the TV display app ----
    static constexpr quint16 JiaoHaoPort = 50885;
    // The datagram text. A "|" inside a field becomes "｜" and control characters become
    // blanks, so a field can never shift the ones after it.
    static QString JiaoHaoTongZhiText(const QString &room, const QString &msg, bool bQing,
                                      bool bJiuZhen, bool bZhunBei, bool bQuYao, bool bJiaoFei,
                                      bool bZhiLiao);
    // The notice goes out as one UTF-8 datagram broadcast to port 50885 from the
    // workstation's first non-loopback IPv4 address. This pack sits below the network module,
    // so the module installs the sender when it is created at start-up; nullptr removes it.
    using JiaoHaoSender = std::function<void(const QByteArray &bytes, quint16 port)>;
    static void SetJiaoHaoSender(JiaoHaoSender sender);
    // Builds the notice (room is the operator's consulting room) and hands it to the sender,
    // which sends it on a thread of its own and returns at once; a failed send is silent.
    // False with errorMsg only when no sender is installed.
    static bool TongZhiJiaoHao_TVAPP(const QString &room, const QString &msg, bool bQing,
                                     bool bJiuZhen, bool bZhunBei, bool bQuYao, bool bJiaoFei,
                                     bool bZhiLiao, QString *errorMsg = nullptr);
    // The same with the room of the signed-in operator (ZhenDuanShi; empty without a user).
    static bool TongZhiJiaoHao_TVAPP(const TmyUserSecurityData *pusd, const QString &msg, bool bQing,
                                     bool bJiuZhen, bool bZhunBei, bool bQuYao, bool bJiaoFei,
                                     bool bZhiLiao, QString *errorMsg = nullptr);

    // ---- Excel 97 export ----
    // Writes the columns headlist names (indexes into the model's columns, in output order)
    // of every row of model into an Excel 97 file chosen by the person. headers gives the
    // header text of each model column (the model's horizontal header when empty); kinds the
    // cell kind of each model column (Auto when missing). True and fullfilename set when the
    // file was completely written; false and "" otherwise.
    static bool ExportGridToExcel(QAbstractItemModel *model, const QList<int> &headlist,
                                  QString &fullfilename, const QStringList &headers = {},
                                  const QList<TExcelCellKind> &kinds = {});

    static const QString ExcelTooManyRowsText;
    static const QString ExcelDialogTitle;
    static const QString ExcelDialogFilter;
    static const QString ExcelErrorText; // %1 = the error's message
};
