// The stand-in gateway's catalogue downloads (13xx with the file download 9102) and
// dictionary download (1901).
#include "FakeYiBaoGateway.h"

#include "core/UzqkFunPack.h"

#include <QBuffer>
#include <algorithm>

namespace testsupport {

namespace {

QString dataMember(const FakeYiBaoGateway::Call &c, const char *name)
{
    const TYbJson *in = c.input();
    const TYbJson *data = in ? in->find(QStringLiteral("data")) : nullptr;
    const TYbJson *v = data ? data->find(QString::fromLatin1(name)) : nullptr;
    return v ? v->textForm() : QString();
}

// For these transactions data_cnt goes out as a JSON number, for the other catalogues as a text,
// so that a client's reading of both forms is exercised.
bool countIsNumber(const QString &infno)
{
    return infno == QLatin1String("1305") || infno == QLatin1String("1310") || infno == QLatin1String("1311")
        || infno == QLatin1String("1313");
}

} // namespace

QByteArray FakeYiBaoGateway::zipText(const QByteArray &text, const QString &entry)
{
    // The text is copied because QBuffer needs a byte array it may write to. Both buffers work
    // directly on the local arrays, so `zipped` holds the archive once the packing call is done.
    QByteArray zipped, content = text;
    QBuffer zb(&zipped), tb(&content);
    zb.open(QIODevice::ReadWrite);
    tb.open(QIODevice::ReadOnly);
    QString error;
    TzqkFunPack::ZipSingleIntoStream(&zb, &tb, entry, error);
    return zipped;
}

// versionPos counts the tab-separated columns from 1, so 3 takes the third field of a line as its
// version. batchSize must be at least 1, because the batch check compares a row with the one
// before it.
void FakeYiBaoGateway::setCatalogue(const QString &infno, const QStringList &lines, int versionPos, int batchSize,
                                    bool inclusive)
{
    m_catalogues[infno] = Catalogue{lines, versionPos, batchSize, inclusive};
    setHandler(infno, [this, infno](const Call &c) {
        const Catalogue &cat = m_catalogues[infno];
        const QString asked = dataMember(c, "ver");
        m_versionsAsked[infno] << asked;
        QList<QPair<QString, QString>> newer; // version, line
        for (const QString &l : cat.lines) {
            const QString v = l.section(u'\t', cat.versionPos - 1, cat.versionPos - 1);
            // Versions are compared as text, where "10" is less than "9", so they need a form of
            // equal width. An inclusive catalogue sends the rows of the asked version again, and
            // the client must cope with rows it already has.
            if (v > asked || (cat.inclusive && v == asked))
                newer.append({v, l});
        }
        // Sorting brings equal versions together, which the batch limit below depends on. Being
        // stable, it keeps rows of one version in the order the test gave them.
        std::stable_sort(newer.begin(), newer.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QByteArray text;
        int n = 0;
        // batchSize is therefore a soft limit: with a size of 2 and versions 1, 2, 2, 3 the batch
        // has three rows and stops before version 3. When nothing is newer, the client still gets
        // a file, with no text and a count of 0.
        for (int i = 0; i < newer.size(); ++i) {
            // a batch never splits the rows of one version
            if (n >= cat.batchSize && newer[i].first != newer[i - 1].first)
                break;
            text += newer[i].second.toUtf8() + "\r\n";
            ++n;
        }
        // The counter runs across all catalogues, so each query gets a number of its own. The file
        // stays in m_files after a download and can be fetched again.
        const QString no = QStringLiteral("FQ%1-%2").arg(infno).arg(++m_fileCount);
        m_files[no] = zipText(text, infno + QStringLiteral(".txt"));
        Answer a;
        a.output.add(QStringLiteral("file_qury_no"), no);
        a.output.add(QStringLiteral("filename"), infno + QStringLiteral(".zip"));
        // The day runs from 10 to 19, so the date always has two digits and stays valid however
        // many files are made.
        a.output.add(QStringLiteral("dld_endtime"), QStringLiteral("2024-05-%1 10:00:00").arg(10 + m_fileCount % 10));
        a.output.add(QStringLiteral("data_cnt"), countIsNumber(infno) ? TYbJson::integer(n)
                                                                      : TYbJson::string(QString::number(n)));
        return a;
    });
    // One handler serves the files of all catalogues, since it finds them by query number alone.
    // The content goes back as a raw file and not as JSON output.
    setHandler(QStringLiteral("9102"), [this](const Call &c) {
        const TYbJson *in = c.input();
        const TYbJson *d = in ? in->find(QStringLiteral("fsDownloadIn")) : nullptr;
        const TYbJson *no = d ? d->find(QStringLiteral("file_qury_no")) : nullptr;
        Answer a;
        if (!no || !m_files.contains(no->textForm())) {
            a.infcode = -1;
            a.err_msg = QStringLiteral("文件查询号不存在");
            return a;
        }
        a.isFile = true;
        a.file = m_files.value(no->textForm());
        return a;
    });
}

void FakeYiBaoGateway::setDictionary(const QList<QStringList> &entries)
{
    m_dictionary = entries;
    setHandler(QStringLiteral("1901"), [this](const Call &c) {
        const QString type = dataMember(c, "type");
        m_dictionaryTypesAsked << type;
        Answer a;
        // The empty type, which asks for the whole dictionary, can be refused like any other. A
        // client then has to ask type by type.
        if (m_refusedTypes.contains(type)) {
            a.infcode = -1;
            a.err_msg = QStringLiteral("字典类型%1不存在").arg(type.isEmpty() ? QStringLiteral("(全部)") : type);
            return a;
        }
        TYbJson list = TYbJson::array();
        for (const QStringList &e : m_dictionary) {
            if (!type.isEmpty() && e.value(0) != type)
                continue;
            TYbJson item = TYbJson::object();
            // An entry lists type, value, label and sort number in that order, so label is element
            // 2 and value element 1. value() makes a missing trailing element an empty text.
            item.add("type", e.value(0));
            item.add("label", e.value(2));
            item.add("value", e.value(1));
            item.add("parent_value", QString());
            item.add("sort", e.value(3));
            item.add("vali_flag", QStringLiteral("1"));
            item.add("create_user", QStringLiteral("平台"));
            item.add("create_date", QStringLiteral("2020-01-01 00:00:00"));
            item.add("version", QStringLiteral("1"));
            list.append(item);
        }
        a.output.add(QStringLiteral("list"), list);
        return a;
    });
}

} // namespace testsupport
