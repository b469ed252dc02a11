/*
 * Builds a new clinic database in a fixed sequence: the built-in scripts, the pinyin table read
 * from a system dictionary, the print templates, the clinic's name and last the schema revision.
 * The pinyin and template steps each run in a transaction of their own, which rolls back and
 * passes the error on, so the creating function can handle failures in one place and remove the
 * embedded file. The name goes through one shared check, both before creation and when it is
 * written.
 */
#include "ClinicDatabase.h"
#include "SchemaUpgrade.h"
#include "data/fb/ScriptRunner.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace clinicdb {

QStringList scriptOrder()
{
    QStringList order;
    QDir schema(QStringLiteral(":/db/schema"));
    const QStringList files = schema.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        order << schema.filePath(f);
    // Either of these may be absent from the resources and is then passed over without an error.
    for (const char *name : {":/db/procedures.sql", ":/db/seed.sql"})
        if (QFile::exists(QString::fromLatin1(name)))
            order << QString::fromLatin1(name);
    return order;
}

// The pinyin table G_AC04_A4 is filled from the dictionary of the rime-data-pinyin-simp
// package (one "character<TAB>pinyin<TAB>weight" line per reading after the "..." line).
static const char PinyinDictionaryPath[] = "/usr/share/rime-data/pinyin_simp.dict.yaml";

namespace {

struct PinyinRow {
    QString hanzi;
    QString pinyin;
    qint64 weight;
};

// Returns the single-character readings in file order. It throws rather than return an empty list,
// so a file without the "..." line ends in an error instead of an empty table.
std::vector<PinyinRow> readPinyinDictionary(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw fb::Error(QStringLiteral("找不到拼音字典文件%1(请安装rime-data-pinyin-simp软件包)").arg(path));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    std::vector<PinyinRow> rows;
    bool inBody = false;
    QString line;
    while (in.readLineInto(&line)) {
        if (!inBody) {
            inBody = line.trimmed() == QLatin1String("...");
            continue;
        }
        const QStringList parts = line.split(QLatin1Char('\t'));
        // Counting code points instead of QChars keeps rare characters outside the basic plane,
        // which take two QChars each.
        if (parts.size() < 2 || parts.at(0).toUcs4().size() != 1)
            continue; // words and comments
        const QString pinyin = parts.at(1).trimmed();
        if (pinyin.isEmpty() || pinyin.size() > 10)
            continue;
        // A missing weight, or one that is not a number, counts as 0.
        rows.push_back({parts.at(0), pinyin, parts.size() > 2 ? parts.at(2).trimmed().toLongLong() : 0});
    }
    if (rows.empty())
        throw fb::Error(QStringLiteral("拼音字典文件%1中没有可用的汉字拼音").arg(path));
    return rows;
}

// Of a character's readings the most common gets the highest row number, which the pinyin
// lookup prefers.
void seedPinyinTable(fb::Connection &conn, const QString &path)
{
    // Read before the transaction begins, so a missing dictionary leaves nothing to roll back.
    std::vector<PinyinRow> rows = readPinyinDictionary(path);
    // Sorted over the whole list, not per character: readings weighing 900, 20 and 150 get the
    // numbers 3, 1 and 2. Equal weights keep the dictionary's order, so the later line gets the
    // higher number.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PinyinRow &a, const PinyinRow &b) { return a.weight < b.weight; });
    conn.startTransaction();
    try {
        auto st = conn.prepare(
            QStringLiteral("INSERT INTO G_AC04_A4 (MINGXIJILUSN, PINYIN, HANZI) VALUES (:SN, :PINYIN, :HANZI)"));
        qint64 sn = 0;
        for (const PinyinRow &r : rows) {
            st->setParam(QStringLiteral("SN"), ++sn);
            st->setParam(QStringLiteral("PINYIN"), r.pinyin);
            st->setParam(QStringLiteral("HANZI"), r.hanzi);
            st->execute();
        }
        // The statement is let go before the commit; on an error, unwinding destroys it before the
        // rollback runs.
        st.reset();
        conn.commit();
    } catch (...) {
        conn.rollback();
        throw;
    }
}

// One built-in template per document category: resource file, category, template name.
struct BuiltInTemplate {
    const char *file;
    const char *category;
    const char *name;
};

const BuiltInTemplate BuiltInTemplates[] = {
    {"shoufeidan.fr3", "门诊收费单", "内置门诊收费单"},
    {"menzhenrizhi.fr3", "门诊登记日志", "内置门诊登记日志"},
    {"chufangdan.fr3", "处方单", "内置处方单"},
    {"shuyedan.fr3", "输液单", "内置输液单"},
    {"zhiliaodan.fr3", "治疗单", "内置治疗单"},
    {"jianchajianyan.fr3", "检查检验申请单", "内置检查检验申请单"},
    {"jianyaoka.fr3", "中药煎药卡", "内置中药煎药卡"},
    {"rukudan.fr3", "进货入库单", "内置进货入库单"},
    {"chukudan.fr3", "出库单", "内置出库单"},
    {"yixuezhengming.fr3", "医学证明文书", "内置医学证明文书"},
    {"yaopinyanghu.fr3", "药品养护登记表", "内置药品养护登记表"},
    {"pandiandan.fr3", "库存盘点表", "内置库存盘点表"},
    {"tiaojiadan.fr3", "药材调价单", "内置药材调价单"},
    {"guahaodan.fr3", "挂号单", "内置挂号单"},
    {"tupiandayin.fr3", "通用图片打印", "内置通用图片打印"},
    {"yibao_jiesuandan.fr3", "医保门诊结算单", "内置医保门诊结算单"},
    {"yibao_qingsuan.fr3", "医保清算申请单及总对账单", "内置医保清算申请单及总对账单"},
    {"menzhenrizhi_dengjibiao.fr3", "门诊日志登记表", "内置门诊日志登记表"},
};

// Built-in, preferred and enabled, so that every category prints without a chooser until the
// clinic imports templates of its own.
void installBuiltInTemplates(fb::Connection &conn)
{
    // One transaction covers all the templates: a missing resource or a failed insert leaves none
    // of them behind.
    conn.startTransaction();
    try {
        auto st = conn.prepare(QStringLiteral(
            "INSERT INTO G_AC02 (LIUSHUISN, R_GUID, R_LASTMODIFYTIME, MUBANFENLEI, MUBANMINGCHENG, MUBANNEIRONG, "
            "SHIFOUNEIZHI, SHIFOUSHOUXUAN, ZHIDINGDAYINJI, KAIFABAO, ISLOCKED) "
            "VALUES (NEXT VALUE FOR SEQ_KB02, FUN_GENUUID_D(), FUN_NOW(), :FENLEI, :MINGCHENG, :NEIRONG, "
            "TRUE, TRUE, '', 1, FALSE)"));
        for (const BuiltInTemplate &t : BuiltInTemplates) {
            QFile f(QStringLiteral(":/templates/") + QString::fromLatin1(t.file));
            if (!f.open(QIODevice::ReadOnly))
                throw fb::Error(QStringLiteral("内置打印样式模板%1缺失").arg(f.fileName()));
            st->setParam(QStringLiteral("FENLEI"), QString::fromUtf8(t.category));
            st->setParam(QStringLiteral("MINGCHENG"), QString::fromUtf8(t.name));
            st->setParam(QStringLiteral("NEIRONG"), f.readAll());
            st->execute();
        }
        st.reset();
        conn.commit();
    } catch (...) {
        conn.rollback();
        throw;
    }
}

} // namespace

static QString checkedName(const QString &jigoumingcheng)
{
    // Trimmed first, so blanks around the name do not count towards the limit.
    const QString name = jigoumingcheng.trimmed();
    if (name.size() > 100)
        throw fb::Error(QStringLiteral("医疗机构名称不能超过100个字"));
    return name;
}

void setJiGouMingCheng(fb::Connection &conn, const QString &jigoumingcheng)
{
    // The update has no WHERE clause and so writes to every row of the table. No transaction is
    // started here; renameClinic wraps the call in one.
    const QString name = checkedName(jigoumingcheng);
    if (!name.isEmpty())
        conn.execute(QStringLiteral("UPDATE G_AC01 SET JIGOUMINGCHENG = :N"), {{QStringLiteral("N"), name}});
}

QString renameClinic(fb::Connection &conn, const QString &jigoumingcheng)
{
    const QString name = checkedName(jigoumingcheng);
    if (name.isEmpty())
        throw fb::Error(QStringLiteral("医疗机构名称不能为空"));
    conn.startTransaction();
    try {
        // Read ahead of the update, otherwise the new name would come back as the old one.
        const fb::DataSet was = conn.query(QStringLiteral("SELECT JIGOUMINGCHENG FROM G_AC01"));
        setJiGouMingCheng(conn, name);
        conn.commit();
        return was.rowCount() > 0 ? was.value(0, 0).toString().trimmed() : QString();
    } catch (...) {
        conn.rollback();
        throw;
    }
}

void createClinicDatabase(const fb::ConnectParams &params, const std::function<void(const QString &)> &log,
                          const QString &jigoumingcheng)
{
    checkedName(jigoumingcheng); // refused before anything is made
    // Stays outside the try block: when creation is refused because the file exists, the handler
    // below must not delete that file.
    fb::Connection::createDatabase(params);
    try {
        // Declared inside the try block so that, on failure, it is destroyed before the handler
        // removes the file.
        fb::Connection conn;
        conn.open(params);
        fb::ScriptRunner runner(conn);
        for (const QString &path : scriptOrder()) {
            if (log)
                log(path);
            runner.runFile(path);
        }
        if (log)
            log(QString::fromLatin1(PinyinDictionaryPath));
        seedPinyinTable(conn, QString::fromLatin1(PinyinDictionaryPath));
        if (log)
            log(QStringLiteral(":/templates"));
        installBuiltInTemplates(conn);
        setJiGouMingCheng(conn, jigoumingcheng);
        // Recorded only after the steps that fill the database have succeeded.
        recordCreatedRevision(conn);
        conn.close();
    } catch (...) {
        if (params.mode == fb::ConnectParams::Mode::Embedded)
            QFile::remove(params.database);
        throw;
    }
}

} // namespace clinicdb
